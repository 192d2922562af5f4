#pragma once
#include "platform/store/Store.h"
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/event/Link.h"
#include "zcs/payment/PurchaseStatus.h"

#include <memory>
#include <string>
#include <vector>

namespace zcs::payment {

class StorePaymentProvider;

// The one observer of the process's store queue (Kelvane::Store::Store::GetShared),
// made at cloud start-up before any provider exists, so no update of an earlier run
// is lost: it forwards updates to whichever provider last merged its catalog, held
// weakly, and keeps none for a provider that is gone (they stay in the store's queue).
// Updates, restore ends and the payment-initialised event reach the provider on the
// host's thread: the store's reports, which may come from its own thread, are queued
// there. The store asks ShouldAddStorePayment from the host's thread and has its answer
// at once. Lives for the whole process.
class StoreKitObserver : public Kelvane::Store::TransactionObserver {
public:
    // Makes the instance and observes the process's store with it (again, when the
    // process's store changed); nothing is observed without a store.
    static void startObserving();
    static StoreKitObserver& getInstance();

    // The provider that gets the updates from now on; the payment service counts as
    // not initialised until its next payment-initialised event.
    void setPaymentProvider(const std::shared_ptr<StorePaymentProvider>& _provider);
    // Finishes the store transaction of the identifier, when a provider is alive; the
    // status is not used. Host thread.
    void finishTransaction(const std::string& _identifier, PurchaseStatus _status);
    // Reports each transaction to the provider by its state. Host thread.
    void updatedTransactions(const std::vector<Kelvane::Store::Transaction>& _transactions);

    void UpdatedTransactions(const std::vector<Kelvane::Store::Transaction>& _transactions) override;
    // No until the payment service has initialised since the provider was set: the
    // product then waits for the payment-initialised event.
    bool ShouldAddStorePayment(const Kelvane::Store::Product& _product) override;
    void RestoreCompletedTransactionsFinished() override;
    void RestoreCompletedTransactionsFailed(const std::string& _error) override;

private:
    StoreKitObserver();

    void successfulTransaction(StorePaymentProvider& _provider, const Kelvane::Store::Transaction& _transaction,
                               PurchaseStatus _status);
    void failedTransaction(StorePaymentProvider& _provider, const Kelvane::Store::Transaction& _transaction);
    void onPaymentInitialized();

    std::weak_ptr<StorePaymentProvider> m_provider;
    lang::Ptr<lang::event::Link> m_link;
    bool isPaymentInitialized = false;
    std::vector<Kelvane::Store::Product> m_deferredPurchases;
};

} // namespace zcs::payment
