/*
 * Holds the behaviour that payment providers share: loading the catalog, starting up, and passing
 * results back. Initialisation stores the service, identity and callback, fetches the catalog,
 * then runs initializeProvider, and ends in initializationDone. Initialisation and restore results
 * are posted as jobs through the payment service, while purchase results go straight to the
 * listener. Service and listener are held weakly, so a result that arrives after they are gone is
 * dropped. Optional operations have defaults that log, accept or throw.
 */
#include "zcs/payment/PaymentProvider.h"

#include "tarnel/modules/lang/Log.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Log.h"

namespace zcs::payment {

// Payment::Impl enqueues this once the reward catalog has loaded at the end of a cloud-validated
// initialisation.
const lang::event::Event<void()> paymentInitializedEvent("PaymentInitialized");

PaymentProvider::PaymentProvider(const std::shared_ptr<CatalogService>& _catalogService)
    : m_catalogService(_catalogService)
{
}

PaymentProvider::~PaymentProvider() = default;

// Throws by default, so a provider that reports restore support must override this as well as
// restorePurchases.
int32_t PaymentProvider::getRestoreType()
{
    logOperation("getRestoreType");
    throw Exception("Restore not supported for " + getName());
}

bool PaymentProvider::reportsTransactionId()
{
    return false;
}

void PaymentProvider::checkPaymentQueue()
{
    logOperation("checkPaymentQueue");
}

// Accepts any transaction unless a provider overrides it with a check of its own.
bool PaymentProvider::isTransactionValid(const PaymentTransaction&)
{
    return true;
}

bool PaymentProvider::canMakePayments()
{
    return true;
}

void PaymentProvider::setTestMode(bool)
{
    logOperation("setTestMode");
}

// Throws where setTestMode and checkPaymentQueue merely log, so a caller learns that the purchase
// was not completed.
void PaymentProvider::completeExternalPurchase(const std::string&, bool)
{
    logOperation("completeExternalPurchase");
    throw Exception("completeExternalPurchase not supported for " + getName());
}

void PaymentProvider::restorePurchases()
{
    logOperation("restorePurchases");
    throw Exception("Restore not supported for " + getName());
}

void PaymentProvider::initialize(const std::weak_ptr<core::AsyncServiceBase>& _service,
                                 const std::shared_ptr<IdentitySessionBase>& _identity,
                                 InitializationCallback _onInitialized)
{
    logOperation("initialize");
    // Stored before the fetch starts, because the path from its completion to initializationDone
    // uses the service and the callback.
    m_service = _service;
    m_identity = _identity;
    m_onInitialized = std::move(_onInitialized);
    // The catalog posts through the payment service; a provider gone by then hears nothing.
    const std::weak_ptr<PaymentProvider> weak = weak_from_this();
    m_catalogService->fetch(
        getName(),
        [weak](const ProductList& _products) {
            if (const std::shared_ptr<PaymentProvider> provider = weak.lock())
                provider->catalogLoaded(_products);
        },
        [weak](const std::string& _message) {
            if (const std::shared_ptr<PaymentProvider> provider = weak.lock())
                provider->catalogLoadingFailed(_message);
        });
}

// The catalog is stored first so that initializeProvider can work with its products. The service
// hears nothing until initializationDone is called.
void PaymentProvider::catalogLoaded(const ProductList& _products)
{
    logOperation("catalogLoaded");
    m_catalog = _products;
    initializeProvider();
}

// Skips initializeProvider and leaves m_catalog as it was, so products from an earlier load stay
// in place.
void PaymentProvider::catalogLoadingFailed(const std::string& _message)
{
    logWithTag("Payment/" + getName(), __FILE__, __func__, __LINE__, "%s: '%s'", "catalogLoadingFailed",
               _message.c_str());
    initializationDone(CATALOG_FAILED, _message);
}

void PaymentProvider::setCatalog(const ProductList& _products)
{
    logOperation("setCatalog");
    m_catalog = _products;
}

void PaymentProvider::setPaymentProviderListener(const std::weak_ptr<PaymentProviderListener>& _listener)
{
    logOperation("setPaymentProviderListener");
    m_listener = _listener;
}

void PaymentProvider::setExternalPurchaseHandler(ExternalPurchaseHandler _handler)
{
    logOperation("setExternalPurchaseHandler");
    m_externalPurchaseHandler = std::move(_handler);
}

// The callbacks are stored before the work starts, since restoreDone and restoreFailed report
// through them. With the default restorePurchases the exception reaches the caller and neither
// callback runs.
void PaymentProvider::restore(RestoreCallback _onRestored, RestoreFailureCallback _onFailed)
{
    logOperation("restore");
    m_onRestored = std::move(_onRestored);
    m_onRestoreFailed = std::move(_onFailed);
    restorePurchases();
}

void PaymentProvider::initializationDone(PaymentProviderStatus _status, const std::string& _message)
{
    logOperation("initializationDone");
    // The catalog service gets the products and the rejected ids before the completion is posted,
    // and on failure too.
    m_catalogService->updateCatalog(getName(), m_catalog, m_rejectedProducts);
    if (!m_onInitialized) {
        logError("%s callback not set", getName());
        return;
    }
    // The job holds its own copy of the callback, so replacing the member before the job runs does
    // not affect it.
    postToService([callback = m_onInitialized, _status, _message] { callback(_status, _message); });
}

void PaymentProvider::purchaseDone(const Payment::Product& _product, PurchaseStatus _status,
                                   const std::string& _transactionId, const PurchaseResult::Data& _data)
{
    logOperation("purchaseDone");
    reportToListener(PurchaseResult(_status, _product, _transactionId, _data));
}

// The result carries no transaction id or data, unlike the one from purchaseDone.
void PaymentProvider::purchaseFailed(const Payment::Product& _product, PurchaseStatus _status)
{
    logOperation("purchaseFailed");
    reportToListener(PurchaseResult(_status, _product));
}

void PaymentProvider::restoreDone(const std::vector<std::string>& _restored)
{
    logOperation("restoreDone");
    if (!m_onRestored) {
        logError("%s callback not set", getName());
        return;
    }
    postToService([callback = m_onRestored, _restored] { callback(_restored); });
}

void PaymentProvider::restoreFailed()
{
    logOperation("restoreFailed");
    if (!m_onRestoreFailed) {
        logError("%s callback not set", getName());
        return;
    }
    postToService([callback = m_onRestoreFailed] { callback(); });
}

// Ids gathered here reach the catalog service at the next initializationDone, so add them before
// calling it.
void PaymentProvider::addRejectedProduct(const std::string& _storeProductId)
{
    logWithTag("Payment/" + getName(), __FILE__, __func__, __LINE__, "%s %s: store product id %s ",
               getName().c_str(), "addRejectedProduct", _storeProductId.c_str());
    m_rejectedProducts.push_back(_storeProductId);
}

void PaymentProvider::logOperation(const char* _operation) const
{
    // __func__ and __LINE__ name this helper and not its caller, which is why the operation is
    // passed as text.
    logWithTag("Payment/" + getName(), __FILE__, __func__, __LINE__, "%s", _operation);
}

// The format must hold exactly one %s, as _value is its sole argument.
void PaymentProvider::logError(const char* _format, const std::string& _value) const
{
    lang::log::log("Payment/" + getName(), __FILE__, __func__, __LINE__, lang::log::Error, _format, _value.c_str());
}

void PaymentProvider::postToService(std::function<void()> _job)
{
    // The locked pointer keeps the service alive during the post; if the service is already gone,
    // the job is dropped silently.
    if (const std::shared_ptr<core::AsyncServiceBase> service = m_service.lock())
        service->postCallback(_job);
}

// Calls the listener directly on the caller's thread. The local shared_ptr keeps it alive until
// the call returns.
void PaymentProvider::reportToListener(const PurchaseResult& _result)
{
    const std::shared_ptr<PaymentProviderListener> listener = m_listener.lock();
    if (!listener) {
        logError("%s purchase listener not set", getName());
        return;
    }
    listener->onProviderPurchaseDone(_result);
}

} // namespace zcs::payment
