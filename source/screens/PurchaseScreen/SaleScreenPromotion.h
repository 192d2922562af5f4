#pragma once
#include "source/screens/PurchaseScreen/BaseSaleScreen.h"

namespace Kelvane::Fizzgrove {

// The popup of the current store-wide (else targeted) sale. A sale of popup type 1 sells its
// first item here ("promo_purchase"); any other type tells of the sale and leads to the gold
// shop ("promo"). Opened only while such a sale runs; otherwise it closes on its first frame.
class SaleScreenPromotion : public BaseSaleScreen {
    KELVANE_CLASS(SaleScreenPromotion, BaseSaleScreen)

public:
    static constexpr const char* kLayoutName = "screen_sale_normal_promo.json";
    static constexpr const char* kOrigin = "Sale Promotion Screen";

    SaleScreenPromotion();

    void OnLayoutLoaded() override;
    void ApplySaleArt(SaleEvent& _sale) override;
    void ResetScreen() override;

private:
    void BuildPurchaseLayout(const SaleEvent& _sale);
    void BuildInformationLayout(const SaleEvent& _sale);
    void OnOkayPressed(const Engine::String& _button);

    class Button* m_okayButton = nullptr;
};

} // namespace Kelvane::Fizzgrove
