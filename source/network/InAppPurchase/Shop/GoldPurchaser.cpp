/*
 * Starts store purchases for shop screens and passes their results on. A purchase goes through a
 * connection check to the in-app purchase component, and its origin is remembered for the
 * analytics. Results come back through the component's signals; each is logged with that origin,
 * handled if it has reached the product's credit stage, and then emitted to the listening screen.
 * A result is claimed through _handled, which tells the component that it was dealt with here.
 */
#include "source/network/InAppPurchase/Shop/GoldPurchaser.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Class.h"
#include "source/Questbook/GameSettings.h"
#include "source/maphud/Hud.h"
#include "source/maphud/ShopNoticeScreens.h"
#include "source/maphud/StoreConnectionErrorScreen.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/network/InAppPurchase/Bonus/PurchaseBonus.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/network/InAppPurchase/Shop/InAppPurchaseData.h"
#include "source/network/InAppPurchase/Shop/InAppPurchaseHelper.h"
#include "source/sales/SalesManager.h"

namespace Kelvane::Fizzgrove {

namespace {

// Looked up at each use; null when there is no application or no such component.
InAppPurchaseHelper* Catalogue()
{
    const Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<InAppPurchaseHelper>() : nullptr;
}

} // namespace

GoldPurchaser::GoldPurchaser()
{
    const Engine::Application* application = Engine::Application::s_current;
    m_purchases = application != nullptr ? application->GetComponent<InAppPurchase>() : nullptr;
    // Without the component nothing is connected, and Purchase ends in the store connection popup.
    if (m_purchases == nullptr)
        return;
    m_purchases->m_onPurchaseSucceeded.Connect({this, &GoldPurchaser::OnPurchaseSucceeded});
    m_purchases->m_onPurchaseFailed.Connect({this, &GoldPurchaser::OnPurchaseFailed});
    m_purchases->m_onPurchaseCancelled.Connect({this, &GoldPurchaser::OnPurchaseCancelled});
}

GoldPurchaser::~GoldPurchaser() = default;

bool GoldPurchaser::Purchase(ProductInfo* _product, const Engine::String& _origin)
{
    const auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    // A missing connectivity service counts as offline.
    if (connectivity == nullptr || !connectivity->IsConnected()) {
        // The shop is set aside under the notice and comes back when it closes.
        Hud::GetInstance().ShowScreenByClassName("NoConnectionScreen", 1);
        return false;
    }
    if (_product != nullptr && m_purchases != nullptr && m_purchases->BuyProduct(_product->m_index, _origin)) {
        // Recorded only once the store has accepted, so a refused attempt leaves the earlier
        // origins alone.
        m_origin = _origin;
        m_originByProduct[_product] = _origin;
        ClientSideAnalytics::GetInstance().PurchaseStart(_origin, _product->m_storeId);
        return true;
    }
    Hud::GetInstance().ShowPopup<StoreConnectionErrorScreen>(0, false, true, true, false);
    return false;
}

// If A was started from the gold screen and then B from the sale screen, A still gives the gold
// screen. A product never started here gives the latest origin, the sale screen.
Engine::String GoldPurchaser::GetOrigin(const ProductInfo* _product) const
{
    const auto found = m_originByProduct.find(_product);
    return found != m_originByProduct.end() ? found->second : m_origin;
}

void GoldPurchaser::OnPurchaseSucceeded(ProductInfo* _product, int32_t _stage, bool* _handled)
{
    ClientSideAnalytics::GetInstance().PurchaseSuccess(GetOrigin(_product), _product->m_storeId);
    // With a credit stage of 1, a stage 0 success is only logged and relayed; the stage 1 success
    // is also claimed and does the sale and bonus work.
    if (_stage == _product->m_creditStage) {
        *_handled = true;
        if (!_product->m_saleName.IsEmpty()) {
            if (SalesManager* sales = SalesManager::Find())
                sales->OnSaleProductPurchased(_product->m_saleName, _product->m_storeId);
            // Rebuilds the catalogue, so the sales that remain are applied again.
            GameSettings::UpdatePricesFromRemoteSettings();
        }
        InAppPurchaseHelper* catalogue = Catalogue();
        // HasBonuses is asked first because the result of FindData is used without a null test.
        if (catalogue != nullptr && catalogue->HasBonuses(_product->m_storeId)) {
            for (const auto& bonus : catalogue->FindData(_product->m_storeId)->GetBonuses()) {
                if (Engine::IsInstanceOf<PurchaseBonusUnlimitedLives>(bonus.get()))
                    Hud::GetInstance().RefreshLives();
            }
        }
    }
    // Emitted last and for every stage, so a screen reacting to it finds the prices and lives
    // already refreshed.
    m_succeeded.Emit(_product, _stage);
}

void GoldPurchaser::OnPurchaseFailed(ProductInfo* _product, int32_t _stage, int32_t _code, bool* _handled)
{
    ClientSideAnalytics::GetInstance().PurchaseFailed(GetOrigin(_product), _product->m_storeId);
    // A failed catalogue product is shown at once, over the screen that bought it, and claimed
    // either way, so the HUD's queue does not tell it a second time. The popup stays: closing
    // the front screen after it would close the failure popup itself.
    const InAppPurchaseHelper* catalogue = Catalogue();
    // With 6 catalogue entries, indexes 0 to 5 get the popup; -1 or 6 leaves _handled untouched.
    if (_stage == _product->m_creditStage && catalogue != nullptr && _product->m_index >= 0
        && uint32_t(_product->m_index) < catalogue->GetCount()) {
        if (auto* popup = Hud::GetInstance().ShowPopup<SuccessErrorPopUp>(1, false, true, true, false)) {
            popup->SetResult(SuccessErrorPopUp::kFailed);
            popup->SetRefusedByBackend(m_purchases->IsFailureRefusedByBackend());
        }
        if (_handled != nullptr)
            *_handled = true;
    }
    m_failed.Emit(_product, _stage, _code);
}

void GoldPurchaser::OnPurchaseCancelled()
{
    m_cancelled.Emit();
}

} // namespace Kelvane::Fizzgrove
