/*
 * Decides whether the world map offers a sale popup unasked, and which one. CheckSalePopup weighs
 * the running sales against the player's sales record, and ShowDueSalePopup turns its number into
 * a call on the HUD. Nothing here writes to the record, so a sale stays due until the record or
 * another condition changes elsewhere. HasSaleToShow is a separate test by screen class name that
 * ignores the record.
 */
#include "source/screens/PurchaseScreen/SalePopups.h"

#include "source/game/base/GameHelper.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/sales/SaleEvent.h"
#include "source/sales/SalesManager.h"
#include "source/sales/SalesSaveData.h"
#include "source/TQNUsers/TQNPlayer.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kPromotionPopup = 25;
constexpr int32_t kBundlePopup = 26;
constexpr int32_t kBundlePopupType = 2;

// The null test must stay first, as the rest reads _sale. Both record lookups go by the sale's
// hash.
bool IsCandidate(const SaleEvent* _sale, const SalesSaveData& _record)
{
    return _sale != nullptr && _sale->ShowsPromoPopup() && _sale->IsAvailable()
           && _record.GetSalePurchaseCount(_sale->GetSaleHash()) == 0 && !_record.WasPromoScreenShown(_sale->GetSaleHash());
}

} // namespace

int32_t CheckSalePopup()
{
    const SalesManager* sales = SalesManager::Find();
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (sales == nullptr || player == nullptr)
        return 0;
    const SalesSaveData& record = player->GetSalesSaveData();
    const SaleEvent* candidate = sales->GetStoreWideSale();
    // A store-wide sale that fails any test, say because its popup was already shown, gives way to
    // the targeted one, which must pass the same tests below.
    if (!IsCandidate(candidate, record))
        candidate = sales->GetTargetedSale();
    // The shop is asked last: the idle map checks every frame, and mostly there is no sale.
    if (!IsCandidate(candidate, record) || !Hud::GetInstance().CanOpenShop()
        || !GameHelper::IsItemResourcePackLoaded(candidate->GetSalePack()))
        return 0;
    // A type 2 sale without a promoted item falls back to 25, since the bundle popup has nothing
    // to show without that item.
    return candidate->GetPromoPopupType() == kBundlePopupType && sales->GetPromotedSaleItem() != nullptr
               ? kBundlePopup
               : kPromotionPopup;
}

void ShowDueSalePopup()
{
    switch (CheckSalePopup()) {
    case kPromotionPopup: Hud::GetInstance().ShowSalePromotionScreen(); break;
    case kBundlePopup: Hud::GetInstance().ShowSaleBundleScreen(); break;
    default: break;
    }
}

bool HasSaleToShow(const char* _screenClass)
{
    const std::string name = _screenClass;
    const SalesManager* sales = SalesManager::Find();
    if (name == "SaleScreenBundle")
        return sales != nullptr && sales->GetPromotedSaleItem() != nullptr;
    if (name == "SaleScreenPromotion")
        return sales != nullptr && (sales->GetStoreWideSale() != nullptr || sales->GetTargetedSale() != nullptr);
    return true;
}

} // namespace Kelvane::Fizzgrove
