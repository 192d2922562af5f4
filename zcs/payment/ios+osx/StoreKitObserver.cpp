/*
 * Turns the store's callbacks into calls on the current provider. Queue updates and restore ends
 * are posted to the default event processor and there sorted by state into storePurchaseDone or
 * storeRestoreDone, while ShouldAddStorePayment has to answer in place. The weak provider pointer
 * is locked at the moment of use, so a report that finds no live provider is dropped here. A
 * store-initiated purchase is kept instead, until onPaymentInitialized replays it. The provider
 * pointer, the initialised flag and the deferred list have no lock and rely on the host's thread.
 */
#include "zcs/payment/ios+osx/StoreKitObserver.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "zcs/core/Log.h"
#include "zcs/payment/PaymentProvider.h"
#include "zcs/payment/ios+osx/StorePaymentProvider.h"

#include <set>

namespace zcs::payment {

namespace {

const char* const kStoreKitObserverTag = "Payment/StoreKitObserver";

using Kelvane::Store::Transaction;
using Kelvane::Store::TransactionState;

const char* stateText(TransactionState _state)
{
    switch (_state) {
    case TransactionState::Purchased:
        return "TransactionStatePurchased";
    case TransactionState::Failed:
        return "TransactionStateFailed";
    case TransactionState::Restored:
        return "TransactionStateRestored";
    case TransactionState::Deferred:
        return "TransactionStateDeferred";
    // A state value outside the list is logged as purchasing too; updatedTransactions likewise
    // treats both alike and reports neither.
    case TransactionState::Purchasing:
    default:
        return "TransactionStatePurchasing";
    }
}

const char* errorText(int _code)
{
    // The error code is the index, so the order of the texts matters: 2 gives
    // "ErrorPaymentCancelled", while -1 and 9 are out of range and give "ErrorOther".
    static const char* const kTexts[] = {"ErrorUnknown",
                                         "ErrorClientInvalid",
                                         "ErrorPaymentCancelled",
                                         "ErrorPaymentInvalid",
                                         "ErrorPaymentNotAllowed",
                                         "ErrorStoreProductNotAvailable",
                                         "ErrorCloudServicePermissionDenied",
                                         "ErrorCloudServiceNetworkConnectionFailed",
                                         "ErrorCloudServiceRevoked"};
    return _code >= 0 && _code < static_cast<int>(std::size(kTexts)) ? kTexts[_code] : "ErrorOther";
}

// Runs the call on the host's thread.
void onHostThread(lang::Functor _call)
{
    // The call may run after the store's callback has returned, so it must own what it uses; the
    // callers below capture their arguments by value.
    lang::event::EventProcessor::getDefault().enqueue(0, 0.0f, lang::event::runEvent(), std::move(_call));
}

} // namespace

void StoreKitObserver::startObserving()
{
    // Fetched before the store is looked up, so the instance and its event listener exist even
    // when there is no store to observe.
    StoreKitObserver& observer = getInstance();
    if (Kelvane::Store::Store* store = Kelvane::Store::Store::GetShared())
        store->SetObserver(&observer);
}

StoreKitObserver& StoreKitObserver::getInstance()
{
    static StoreKitObserver* const instance = new StoreKitObserver; // the store may report during exit
    return *instance;
}

StoreKitObserver::StoreKitObserver()
{
    // The captured this stays valid because the only instance is never deleted.
    m_link = lang::event::EventProcessor::getDefault().doListen(paymentInitializedEvent,
                                                                 [this] { onPaymentInitialized(); });
}

void StoreKitObserver::setPaymentProvider(const std::shared_ptr<StorePaymentProvider>& _provider)
{
    m_provider = _provider;
    // Purchases already deferred are kept across the change and go to the new provider at the next
    // event.
    isPaymentInitialized = false;
}

void StoreKitObserver::finishTransaction(const std::string& _identifier, PurchaseStatus)
{
    if (m_provider.expired())
        return;
    ZCS_LOG(kStoreKitObserverTag, "finishing transaction '%s'", _identifier.c_str());
    Kelvane::Store::Store* store = Kelvane::Store::Store::GetShared();
    // A missing store and an identifier the store does not know end in the same log line.
    if (store == nullptr || !store->FinishTransaction(_identifier))
        ZCS_LOG(kStoreKitObserverTag, "finishTransaction: unknown transaction: %s", _identifier.c_str());
}

void StoreKitObserver::updatedTransactions(const std::vector<Transaction>& _transactions)
{
    // The shared pointer is held for the whole loop, so the provider outlives it even if a report
    // makes its last other owner let go.
    const std::shared_ptr<StorePaymentProvider> provider = m_provider.lock();
    if (!provider)
        return;
    ZCS_LOG(kStoreKitObserverTag, "updatedTransactions(), count: %lu ", static_cast<unsigned long>(_transactions.size()));
    // A restore may report one original several times: it is reported once.
    std::set<std::string> originals;
    for (const Transaction& transaction : _transactions) {
        ZCS_LOG(kStoreKitObserverTag, "updated transaction '%s' in state '%s'", transaction.identifier.c_str(),
                stateText(transaction.state));
        switch (transaction.state) {
        case TransactionState::Purchased:
            successfulTransaction(*provider, transaction, PURCHASE_SUCCEEDED);
            break;
        case TransactionState::Failed:
            failedTransaction(*provider, transaction);
            break;
        case TransactionState::Restored:
            // Example: t1 and t2 are both restored from original o1. t1 is reported and o1
            // remembered; t2 is then finished directly at the store, because the provider never
            // hears of it and so could not finish it. The set lives for one call, so a repeat in a
            // later update is reported again.
            if (originals.count(transaction.originalIdentifier) != 0) {
                if (Kelvane::Store::Store* store = Kelvane::Store::Store::GetShared())
                    store->FinishTransaction(transaction.identifier);
                break;
            }
            successfulTransaction(*provider, transaction, PURCHASE_RESTORED);
            // An empty original identifier is not remembered, otherwise unrelated transactions
            // without one would pass for repeats of each other.
            if (!transaction.originalIdentifier.empty())
                originals.insert(transaction.originalIdentifier);
            break;
        case TransactionState::Deferred:
            // Deferred is no final result: it takes the same way as a success, but its status
            // keeps the provider from treating it as paid.
            successfulTransaction(*provider, transaction, PURCHASE_PENDING);
            break;
        case TransactionState::Purchasing:
        default:
            break;
        }
    }
}

void StoreKitObserver::UpdatedTransactions(const std::vector<Transaction>& _transactions)
{
    // The list is copied into the call, since the store's reference need not outlive this
    // callback.
    onHostThread([this, _transactions] { updatedTransactions(_transactions); });
}

bool StoreKitObserver::ShouldAddStorePayment(const Kelvane::Store::Product& _product)
{
    ZCS_LOG(kStoreKitObserverTag, "User initiated purchase of '%s' from the App Store.", _product.identifier.c_str());
    const std::shared_ptr<StorePaymentProvider> provider = m_provider.lock();
    // A yes lets the store add the payment itself, so nothing is queued here; after a no, the
    // payment has to be placed by our own code later.
    if (provider && isPaymentInitialized)
        return provider->canContinuePurchase(_product);
    m_deferredPurchases.push_back(_product);
    return false;
}

void StoreKitObserver::RestoreCompletedTransactionsFinished()
{
    onHostThread([this] {
        // The provider is looked up when the call runs, not when the store reports. The call takes
        // the same queue as the updates, so that restored transactions queued earlier are
        // collected before the restore is closed.
        if (const std::shared_ptr<StorePaymentProvider> provider = m_provider.lock())
            provider->storeRestoreDone(true);
    });
}

void StoreKitObserver::RestoreCompletedTransactionsFailed(const std::string& _error)
{
    onHostThread([this, _error] {
        const std::shared_ptr<StorePaymentProvider> provider = m_provider.lock();
        if (!provider)
            return;
        TARNEL_LOG(kStoreKitObserverTag, lang::log::Warning, "Failed to restore completed transactions: '%s'", _error.c_str());
        provider->storeRestoreDone(false);
    });
}

void StoreKitObserver::successfulTransaction(StorePaymentProvider& _provider, const Transaction& _transaction,
                                             PurchaseStatus _status)
{
    _provider.storePurchaseDone(_transaction, _status);
}

void StoreKitObserver::failedTransaction(StorePaymentProvider& _provider, const Transaction& _transaction)
{
    TARNEL_LOG(kStoreKitObserverTag, lang::log::Warning, "failed transaction '%s' with error code: '%s'",
               _transaction.identifier.c_str(), errorText(_transaction.errorCode));
    // A cancel by the user is kept apart from real failures; the other error codes all become
    // PURCHASE_FAILED.
    _provider.storePurchaseDone(_transaction, _transaction.errorCode == Kelvane::Store::kErrorPaymentCancelled
                                                  ? PURCHASE_CANCELED
                                                  : PURCHASE_FAILED);
}

void StoreKitObserver::onPaymentInitialized()
{
    const std::shared_ptr<StorePaymentProvider> provider = m_provider.lock();
    // Without a provider the flag stays false and the deferred products stay in the list for a
    // later event.
    if (!provider)
        return;
    isPaymentInitialized = true;
    // The list is emptied before the replay, so a purchase deferred while the loop runs cannot
    // disturb the iteration.
    const std::vector<Kelvane::Store::Product> deferred = std::move(m_deferredPurchases);
    m_deferredPurchases.clear();
    for (const Kelvane::Store::Product& product : deferred) {
        // The store was told no when it asked, so the payment must be placed here. On a no from
        // the provider, the product was either refused or now waits there for the application's
        // answer.
        if (provider->canContinuePurchase(product))
            provider->placeToPaymentQueue(product);
    }
}

} // namespace zcs::payment
