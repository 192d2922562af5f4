#pragma once
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/payment/Catalog.h"
#include "zcs/payment/Payment.h"
#include "zcs/payment/PaymentProvider.h"
#include "zcs/payment/PaymentQueue.h"
#include "zcs/payment/Purchase.h"
#include "zcs/payment/Wallet.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zcs {

// The payment service's state and work. A cloud service ("Payment"): its own
// requests (wallet, codes, rewards) are answered on its worker, which only posts;
// everything else (the facade's calls, the queue's updates, the provider's and the
// wallet's completions) runs on the host's thread, so only busy is atomic.
// Initialisation: provider initialised and its catalog loaded → provider selected
// (restore when the provider asks for one) → wallet fetched → pending vouchers
// consumed → reward catalog loaded → success and the payment-initialised event.
class Payment::Impl : public payment::PaymentQueueListener,
                      public core::AsyncServiceBase,
                      public std::enable_shared_from_this<Payment::Impl> {
public:
    struct PurchaseCallbacks {
        InfoCallback onSuccess;
        PurchaseErrorCallback onError;
        InfoCallback onStatus;
    };

    Impl(const std::shared_ptr<IdentitySessionBase>& _identity, CatalogBackend _backend,
         const std::string& _clientBundleId, const std::string& _providerName, bool _cloudValidation);
    Impl(const std::string& _localCatalogJson, const std::string& _providerName);
    // Stops its posted callbacks, hands the provider back, then stops the worker.
    ~Impl() override;

    // Initialisation.
    ErrorCode initialize(ProviderCallback _onInitialized, ErrorCallback _onError, InfoCallback _onPurchaseUpdated,
                         ExternalPurchaseHandler _externalPurchaseHandler);
    bool isInitialized() const { return m_initialised; }
    uint32_t getFlags() const { return m_flags; }
    const std::vector<Product>& getCatalog() const;
    const std::vector<Voucher>& getVouchers() const;
    void onProviderInitializationDone(payment::PaymentProvider::PaymentProviderStatus _status,
                                      const std::string& _message);

    // Purchases, restore, wallet and catalog reload.
    bool isEnabled();
    ErrorCode purchaseProduct(const Product& _product, InfoCallback _onSuccess, PurchaseErrorCallback _onError,
                              std::string& _transactionId, InfoCallback _onStatus);
    ErrorCode restorePurchases(ProviderCallback _onSuccess, ErrorCallback _onError, InfoCallback _onPurchaseUpdated);
    ErrorCode completeExternalPurchase(const std::string& _id, bool _continue);
    ErrorCode fetchWallet(ProviderCallback _onSuccess, ErrorCallback _onError);
    ErrorCode consumeVoucher(const Voucher& _voucher, VoucherCallback _onSuccess, ErrorCallback _onError);
    ErrorCode fetchCatalog(ProviderCallback _onSuccess, ErrorCallback _onError);
    void onPaymentTransactionUpdated(const payment::Purchase& _purchase) override;
    void onProviderRestoreDone(const std::vector<std::string>& _ids);
    void onProviderRestoreFailed();

    // Codes, rewards and gifts.
    ErrorCode verifyCode(const std::string& _code, ProductIdCallback _onSuccess, ErrorCallback _onError);
    ErrorCode redeemCode(const std::string& _code, RedeemCallback _onSuccess, ErrorCallback _onError);
    ErrorCode verifyReward(const std::string& _rewardId, RewardCallback _onSuccess, ErrorCallback _onError);
    ErrorCode sendGift(const std::string& _giftId, const std::string& _targetAccountId, VoucherCallback _onSuccess,
                       ErrorCallback _onError);

    bool isBusy() const { return m_busy; }
    const std::shared_ptr<payment::PaymentProvider>& getProvider() const { return m_provider; }

private:
    void buildPurchasing(std::unique_ptr<payment::PurchaseHandler> _handler);
    void initializePaymentProvider();
    void initializeProvider();
    void onPaymentProviderSelected(const std::string& _name);
    void storeCatalogInRegistry();
    void onInitializeCompleted(const ProviderCallback& _onInitialized, const ErrorCallback& _onError);
    void onWalletFetched(const ProviderCallback& _onSuccess);
    void onWalletError(const ErrorCallback& _onError, const std::string& _message, ErrorCode _code);
    void fetchWalletInto(const ProviderCallback& _onSuccess, const ErrorCallback& _onError);
    void onPaymentError(ErrorCode _code, const std::string& _message);
    void consumePendingVouchers();
    void startRestore();

    std::string buy(const std::string& _productId);
    void onPurchaseStatusChanged(const payment::Purchase& _purchase);
    void completeRestore(bool _success);
    void onRestoreDone(bool _success);
    void onConsumeSuccess(const VoucherCallback& _onSuccess, const std::string& _voucherId);
    void onConsumeError(const ErrorCallback& _onError, int _walletValue, const std::string& _message);
    void onCatalogReloadSuccess();
    void onCatalogReloadError(ErrorCode _code, const std::string& _message);

    // What verifyCode and verifyReward check before sending, in order.
    ErrorCode checkVerification(bool _callbacksSet) const;
    bool hasCloudIdentity() const { return m_identity && (m_flags & FLAG_CLOUD_VALIDATION) != 0; }
    bool isReady() const { return m_provider && m_initialised; }
    // Runs the callback, when set, from a posted job with copies of the values.
    template <class Callback, class... Values>
    void postIfSet(const Callback& _callback, const Values&... _values)
    {
        if (_callback)
            postCallback([_callback, _values...] { _callback(_values...); });
    }

    // The same with the stored callback current when the job runs.
    template <class Callback, class... Values>
    void postStored(Callback Impl::*_member, const Values&... _values)
    {
        if (this->*_member)
            postCallback([this, _member, _values...] {
                if (this->*_member)
                    (this->*_member)(_values...);
            });
    }

    std::atomic<bool> m_busy = false;
    bool m_initialised = false;
    uint32_t m_flags = 0;
    std::shared_ptr<IdentitySessionBase> m_identity;
    std::shared_ptr<CatalogService> m_catalogService;
    std::unique_ptr<Catalog> m_rewardCatalog;
    std::unique_ptr<Wallet> m_wallet;
    std::string m_clientBundleId;
    std::string m_providerName;
    InfoCallback m_onPurchaseUpdated;
    ProviderCallback m_onInitialized;
    ErrorCallback m_onInitializationError;
    ExternalPurchaseHandler m_externalPurchaseHandler;
    InfoCallback m_onRestorePurchaseUpdated;
    ProviderCallback m_onRestoreSuccess;
    ErrorCallback m_onRestoreError;
    ProviderCallback m_onCatalogReloaded;
    ErrorCallback m_onCatalogReloadError;
    std::map<std::string, PurchaseCallbacks> m_purchaseCallbacks;
    std::shared_ptr<payment::PaymentQueue> m_queue;
    std::shared_ptr<payment::PaymentProvider> m_provider;
    bool m_catalogReloadPending = false;
    bool m_restoring = false;
    std::vector<std::string> m_expectedRestoreIds;
    std::vector<std::string> m_earlyRestoreIds;
    const std::vector<Product> m_emptyProducts;
    const std::vector<Voucher> m_emptyVouchers;
};

} // namespace zcs
