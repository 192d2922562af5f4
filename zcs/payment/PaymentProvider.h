#pragma once
#include "tarnel/modules/lang/event/Event.h"
#include "zcs/payment/CatalogService.h"
#include "zcs/payment/Product.h"
#include "zcs/payment/PurchaseStatus.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zcs {

class IdentitySessionBase;

namespace core {
class AsyncServiceBase;
}

namespace payment {

class PaymentTransaction;

// One outcome in the store, as a provider hands it to its listener.
class PurchaseResult {
public:
    using Data = std::map<std::string, std::string>;

    PurchaseResult(PurchaseStatus _status, const Payment::Product& _product, const std::string& _transactionId,
                   const Data& _data)
        : m_status(_status), m_product(_product), m_transactionId(_transactionId), m_data(_data)
    {
    }
    // No store transaction: an empty id and no data.
    PurchaseResult(PurchaseStatus _status, const Payment::Product& _product) : m_status(_status), m_product(_product) {}

    PurchaseStatus getStatus() const { return m_status; }
    const Payment::Product& getProduct() const { return m_product; }
    // The store's id of the purchase; may be empty.
    const std::string& getTransactionId() const { return m_transactionId; }
    // Handed on as the transaction's receipt data.
    const Data& getData() const { return m_data; }

private:
    PurchaseStatus m_status;
    Payment::Product m_product;
    std::string m_transactionId;
    Data m_data;
};

// Hears every store outcome of a provider, on the thread the store reports on.
class PaymentProviderListener {
public:
    virtual void onProviderPurchaseDone(const PurchaseResult& _result) = 0;

protected:
    ~PaymentProviderListener() = default;
};

// The payment service's link to one store: it loads the backend's catalog for the
// store, lets the store fill in names and prices, starts, finishes and restores
// purchases and reports every outcome. Outcomes go at once to the listener (the
// purchase queue) on the reporting thread; the payment service's callbacks are
// posted through that service to the host's thread, and dropped once it is gone.
// Providers are made and shared through shared pointers (the provider factory).
class PaymentProvider : public std::enable_shared_from_this<PaymentProvider> {
public:
    enum PaymentProviderStatus : int32_t {
        PROVIDER_READY = 0,  // catalog loaded and store prepared
        PROVIDER_FAILED = 1, // preparing the store failed
        CATALOG_FAILED = 2,  // loading the backend catalog failed
    };
    using ProductList = CatalogService::ProductList;
    using InitializationCallback = std::function<void(PaymentProviderStatus, const std::string&)>;
    using RestoreCallback = std::function<void(const std::vector<std::string>&)>;
    using RestoreFailureCallback = std::function<void()>;
    using ExternalPurchaseHandler = std::function<void(const Payment::Product&, const std::string&)>;

    explicit PaymentProvider(const std::shared_ptr<CatalogService>& _catalogService);
    virtual ~PaymentProvider();
    PaymentProvider(const PaymentProvider&) = delete;
    PaymentProvider& operator=(const PaymentProvider&) = delete;

    // "iOSStore", "Simulator".
    virtual std::string getName() const = 0;
    // Starts a store purchase; a non-empty result becomes the transaction's id.
    virtual std::string startPurchase(PaymentTransaction& _transaction) = 0;
    // Tells the store that the purchase is dealt with.
    virtual void finishPurchase(PaymentTransaction& _transaction) = 0;
    // 1 for providers that restore on request; throws zcs::Exception "Restore not
    // supported for <name>" here.
    virtual int32_t getRestoreType();
    virtual bool isRestoreSupported() = 0;
    // Whether purchase results carry the queue's own transaction id; false here.
    virtual bool reportsTransactionId();
    // Replays the purchases the store still holds; nothing here.
    virtual void checkPaymentQueue();
    // Asked by the local purchase handler, on one of its threads; true here.
    virtual bool isTransactionValid(const PaymentTransaction& _transaction);
    virtual bool canMakePayments();
    virtual void setTestMode(bool _enabled);
    // Throws zcs::Exception "completeExternalPurchase not supported for <name>" here.
    virtual void completeExternalPurchase(const std::string& _uuid, bool _continue);
    // Prepares the store once the backend catalog is known; ends in initializationDone.
    virtual void initializeProvider() = 0;
    // Throws zcs::Exception "Restore not supported for <name>" here.
    virtual void restorePurchases();

    // Keeps the three, then fetches the catalog of getName; the fetch ends in
    // catalogLoaded or catalogLoadingFailed. Called again, it replaces them and
    // fetches anew.
    void initialize(const std::weak_ptr<core::AsyncServiceBase>& _service,
                    const std::shared_ptr<IdentitySessionBase>& _identity, InitializationCallback _onInitialized);
    // The catalog becomes the products, then initializeProvider.
    void catalogLoaded(const ProductList& _products);
    void catalogLoadingFailed(const std::string& _message);
    const ProductList& getCatalog() const { return m_catalog; }
    void setCatalog(const ProductList& _products);
    void setPaymentProviderListener(const std::weak_ptr<PaymentProviderListener>& _listener);
    void setExternalPurchaseHandler(ExternalPurchaseHandler _handler);
    // Keeps both, then restorePurchases (which may throw).
    void restore(RestoreCallback _onRestored, RestoreFailureCallback _onFailed);

    // Hands the catalog and every rejected product to the catalog service, then
    // posts the initialisation callback with the status and message.
    void initializationDone(PaymentProviderStatus _status, const std::string& _message);
    // Hand the outcome to the listener at once, on the calling thread.
    void purchaseDone(const Payment::Product& _product, PurchaseStatus _status, const std::string& _transactionId,
                      const PurchaseResult::Data& _data);
    void purchaseFailed(const Payment::Product& _product, PurchaseStatus _status);
    // Post the restore callbacks.
    void restoreDone(const std::vector<std::string>& _restored);
    void restoreFailed();
    // A store product id that the store did not know; kept for every later report.
    void addRejectedProduct(const std::string& _storeProductId);

    const std::shared_ptr<CatalogService>& getCatalogService() const { return m_catalogService; }
    const std::shared_ptr<IdentitySessionBase>& getIdentity() const { return m_identity; }
    const ExternalPurchaseHandler& getExternalPurchaseHandler() const { return m_externalPurchaseHandler; }

protected:
    // DEBUG line with the tag "Payment/<name>".
    void logOperation(const char* _operation) const;
    // The same line at level ERROR through the platform log.
    void logError(const char* _format, const std::string& _value) const;
    // Runs the job on the host's thread through the payment service, if it still lives.
    void postToService(std::function<void()> _job);

private:
    void reportToListener(const PurchaseResult& _result);

    std::shared_ptr<CatalogService> m_catalogService;
    ExternalPurchaseHandler m_externalPurchaseHandler;
    std::weak_ptr<core::AsyncServiceBase> m_service;
    ProductList m_catalog;
    std::vector<std::string> m_rejectedProducts;
    std::weak_ptr<PaymentProviderListener> m_listener;
    std::shared_ptr<IdentitySessionBase> m_identity;
    InitializationCallback m_onInitialized;
    RestoreCallback m_onRestored;
    RestoreFailureCallback m_onRestoreFailed;
};

// Raised by the payment service when its initialisation with the wallet ends; the
// store's transaction observer waits for it.
extern const lang::event::Event<void()> paymentInitializedEvent;

} // namespace payment
} // namespace zcs
