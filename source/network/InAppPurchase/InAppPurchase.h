#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/String.h"
#include "engine/Signals/Signal.h"
#include "source/network/InAppPurchase/PurchaseDelegate.h"
#include "source/network/InAppPurchase/PurchaseHandlerBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class IVoucherLedger;
class ProductInfo;

// One purchase result that no listener claimed, waiting for the map HUD's popup.
struct PendingPurchaseResult {
    ProductInfo* m_product = nullptr;
    bool m_succeeded = false;
    bool m_donation = false;
    int32_t m_stage = 0;
    int32_t m_code = 0;
    // A failure the backend decided: the store took the payment and the backend refused it.
    bool m_refusedByBackend = false;
};

// The component through which the game sells store products for real money. It owns
// the store product tables and the purchase handler, starts purchases, and turns the
// handler's results into analytics, social-network logs and its signals. A listener
// that takes over the visible reaction to a result sets the handled flag it is given;
// a result nobody claims is queued in s_pendingPurchaseResults for the HUD. Its
// per-frame work stops while a level is played: the HUD clears the update switch on
// the level screen.
class InAppPurchase : public Engine::AppComponent, public PurchaseDelegate {
    KELVANE_CLASS(InAppPurchase, AppComponent)

public:
    template <typename... Args>
    using Signal = Crosslane_Legacy::Signal<Args...>;

    InAppPurchase();
    ~InAppPurchase() override;

    // Initialises the handler unless it is initialised already.
    void InitialiseHandler();
    void SetStorePublicKey(const Engine::String& _key);
    // Online and the handler initialised.
    bool IsStoreReady() const;
    // Follows the connection (initialising the handler on each return online) and
    // updates the handler; nothing while the update switch is off.
    void Update() override;
    // Starts the purchase of the catalogue product at _index; false, with nothing
    // started, without a handler or such a product or when the store refuses.
    bool BuyProduct(int32_t _index, const Engine::String& _origin);
    // Null without a handler or such a product.
    ProductInfo* FindProduct(const Engine::String& _storeId) const;
    void AddProduct(const Engine::String& _storeId, int32_t _index, int32_t _creditStage, int32_t _amount);
    void AddRewardProduct(const Engine::String& _storeId, int32_t _index, int32_t _creditStage, int32_t _amount);
    virtual void GetRewardVouchers(const Engine::String& _productId, std::vector<RewardVoucherEntry>& _out);
    void SetVoucherLedger(IVoucherLedger* _ledger);
    // Changes the products by the current sales through the applier the sales set
    // at start-up (they live above this component); nothing without one.
    void ApplySales();
    using SalesApplier = void (*)(InAppPurchase&);
    static void SetSalesApplier(SalesApplier _applier) { s_salesApplier = _applier; }

    void SetUpdateEnabled(bool _enabled) { m_isEnabled = _enabled; }
    bool IsUpdateEnabled() const { return m_isEnabled; }
    PurchaseHandlerBase* GetHandler() const { return m_handler; }
    const ProductTable& GetRewardProducts() const { return m_rewardProducts; }
    ProductTable& GetProducts() { return m_products; }

    void OnPurchaseSucceeded(ProductInfo* _product, int32_t _stage, const Engine::String& _receipt) override;
    void OnPurchaseFailed(ProductInfo* _product, int32_t _stage, int32_t _code,
                          const Engine::String& _message) override;
    void OnPurchaseUpdated(ProductInfo* _product, int32_t _stage, const Engine::String& _receipt) override;
    void OnPurchaseError(ProductInfo* _product, int32_t _stage, int32_t _code,
                         const Engine::String& _message) override;
    void OnDonationReceived(ProductInfo* _product, int32_t _stage, const Engine::String& _receipt) override;
    void OnPurchaseCancelled() override;

    Signal<ProductInfo*> m_onProductPurchased;
    Signal<ProductInfo*> m_onProductUpdated;
    Signal<ProductInfo*, int32_t, bool*> m_onPurchaseSucceeded;
    Signal<ProductInfo*, int32_t, int32_t, bool*> m_onPurchaseFailed;
    // While m_onPurchaseFailed is emitted: whether the backend refused the paid purchase
    // rather than the store failing it, so the player is told which.
    bool IsFailureRefusedByBackend() const { return m_failureRefusedByBackend; }
    Signal<ProductInfo*, int32_t, int32_t, bool*> m_onPurchaseError;
    Signal<> m_onPurchaseCancelled;

    // Appended at the back here, taken from the front by the HUD; lives for the process.
    static std::vector<PendingPurchaseResult> s_pendingPurchaseResults;

private:
    static void AddTo(ProductTable& _table, const Engine::String& _storeId, int32_t _index, int32_t _creditStage,
                      int32_t _amount);
    // The success path shared by purchases and donations.
    void AnnounceSuccess(ProductInfo* _product, int32_t _stage, bool _donation);

    static inline SalesApplier s_salesApplier = nullptr;

    PurchaseHandlerBase* m_handler = nullptr;
    bool m_isOnline = false;
    bool m_isEnabled = true;
    bool m_failureRefusedByBackend = false;
    ProductTable m_products;
    ProductTable m_rewardProducts;
};

} // namespace Kelvane::Fizzgrove
