#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/String.h"
#include "engine/Signals/Signal.h"
#include "engine/Signals/SignalListener.h"

#include <cstdint>
#include <map>

namespace Kelvane::Fizzgrove {

class InAppPurchase;
class ProductInfo;

// What shop screens call to buy a store product: it checks the connection, starts the
// purchase through the in-app purchase component, and relays the results to the open
// shop screen through its own signals, with the analytics and bookkeeping every
// purchase needs. Each result carries the origin of the purchase of its product, so
// two purchases started from different screens report their own. Made after
// InAppPurchase and InAppPurchaseHelper, which it finds by class.
class GoldPurchaser : public Engine::AppComponent, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(GoldPurchaser, AppComponent)

public:
    static constexpr const char* kOriginGoldScreen = "Purchase Gold Screen";
    static constexpr const char* kOriginSalePromotion = "Sale Promotion Screen";

    template <typename... Args>
    using Signal = Crosslane_Legacy::Signal<Args...>;

    GoldPurchaser();
    ~GoldPurchaser() override;

    // Offline: the no-connection popup and false. A purchase the store refuses: the store
    // connection error popup and false. Otherwise "purchase_start" and true.
    bool Purchase(ProductInfo* _product, const Engine::String& _origin);

    Signal<>& GetCancelledSignal() { return m_cancelled; }
    Signal<ProductInfo*, int32_t>& GetSucceededSignal() { return m_succeeded; }
    Signal<ProductInfo*, int32_t, int32_t>& GetFailedSignal() { return m_failed; }

    void OnPurchaseSucceeded(ProductInfo* _product, int32_t _stage, bool* _handled);
    void OnPurchaseFailed(ProductInfo* _product, int32_t _stage, int32_t _code, bool* _handled);
    void OnPurchaseCancelled();

    // The origin results of _product are reported with.
    Engine::String GetOrigin(const ProductInfo* _product) const;

private:
    InAppPurchase* m_purchases = nullptr; // a component of the same application
    Engine::String m_origin;              // of the last purchase started
    std::map<const ProductInfo*, Engine::String> m_originByProduct;
    Signal<> m_cancelled;
    Signal<ProductInfo*, int32_t> m_succeeded;
    Signal<ProductInfo*, int32_t, int32_t> m_failed;
};

} // namespace Kelvane::Fizzgrove
