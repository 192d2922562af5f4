#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/String.h"
#include "engine/Signals/SignalListener.h"
#include "source/network/InAppPurchase/IVoucherLedger.h"
#include "source/network/InAppPurchase/ShopLayout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class InAppPurchase;
class InAppPurchaseData;
class ProductInfo;

// Keeps the shop catalogue and the shop layout read from the remote settings'
// "shop", registers every product with the in-app purchase component, and credits a
// bought product (its gold, then its bonuses, then the saves). It gives the purchase
// component the ledger that keeps, in the player profile, the wallet vouchers credited
// until the backend has consumed them, so none is credited twice. Made after
// InAppPurchase, which it finds by class.
class InAppPurchaseHelper : public Engine::AppComponent, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(InAppPurchaseHelper, AppComponent)

public:
    static constexpr const char* kPurchaseSource = "in_app_purchase";

    InAppPurchaseHelper();

    // Rebuilds the catalogue and the layout; entries that cannot be sold are logged and left out.
    void LoadFromSettings();
    void OnProductPurchased(ProductInfo* _product);
    // The first entry with that id; null when none.
    InAppPurchaseData* FindData(const Engine::String& _storeId) const;
    bool HasBonuses(const Engine::String& _storeId) const;
    // The layout's products are all known to the store.
    bool IsShopReady() const;
    static Engine::String GetRewardProductId();
    void ClearData();

    uint32_t GetCount() const { return static_cast<uint32_t>(m_catalogue.size()); }
    InAppPurchaseData* GetData(uint32_t _index) const;
    const ShopLayout& GetShopLayout() const { return m_layout; }

    // The ledger over the current profile; it holds nothing itself, so it outlives every component.
    static IVoucherLedger& GetVoucherLedger();

private:
    InAppPurchase* m_purchases = nullptr; // a component of the same application
    std::vector<std::unique_ptr<InAppPurchaseData>> m_catalogue;
    ShopLayout m_layout;
};

} // namespace Kelvane::Fizzgrove
