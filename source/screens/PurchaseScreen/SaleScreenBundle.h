#pragma once
#include "source/screens/PurchaseScreen/BaseSaleScreen.h"

namespace Kelvane::Fizzgrove {

// The popup of the sales manager's promoted item: its sale's name, the product's gold and
// extra percent, the item's bonus items and a buy button. Opened only while a promoted item
// exists; otherwise it closes on its first frame.
class SaleScreenBundle : public BaseSaleScreen {
    KELVANE_CLASS(SaleScreenBundle, BaseSaleScreen)

public:
    static constexpr const char* kLayoutName = "screen_sale_bundle_promo.json";

    SaleScreenBundle();

    void OnLayoutLoaded() override;
    void ApplySaleArt(SaleEvent& _sale) override;

private:
    void ShowBonusItems(const class SaleItem& _item);
    // Spreads the first _shown bonus slots evenly over the row; a name wider than its share goes
    // onto two lines.
    void LayOutBonusRow(size_t _shown);
};

} // namespace Kelvane::Fizzgrove
