#pragma once
#include "zcs/payment/PaymentProvider.h"
#include "zcs/payment/PaymentTransaction.h"
#include "zcs/payment/Purchase.h"
#include "zcs/payment/PurchaseHandler.h"

#include <memory>
#include <string>
#include <vector>

namespace zcs {

namespace core {
class AsyncServiceBase;
}

namespace payment {

// Hears every status report of the queue, on the host's thread.
class PaymentQueueListener {
public:
    virtual void onPaymentTransactionUpdated(const Purchase& _purchase) = 0;
    virtual ~PaymentQueueListener() = default;
};

// Keeps one transaction per purchase in progress, whether the application started
// it or the store reported it by itself. It matches store outcomes to transactions,
// has bought and restored purchases validated, reports every outcome to its
// listener through the service's host-thread callbacks, finishes purchases in the
// store and validates again every 30 seconds while the verdict says to wait.
// Nothing is locked: it is used on one thread at a time (the host's).
class PaymentQueue final : public PaymentTransactionListener, public PaymentProviderListener {
public:
    // Takes the handler; the listener and the service must outlive the queue.
    PaymentQueue(PaymentQueueListener* _listener, const std::shared_ptr<PaymentProvider>& _provider,
                 std::unique_ptr<PurchaseHandler> _handler, core::AsyncServiceBase* _service);
    ~PaymentQueue();
    PaymentQueue(const PaymentQueue&) = delete;
    PaymentQueue& operator=(const PaymentQueue&) = delete;

    // Makes a transaction for the product and starts it in the store; its id.
    std::string startPurchase(const Payment::Product& _product);
    void verifyTransaction(const std::shared_ptr<PaymentTransaction>& _transaction) override;
    void onProviderPurchaseDone(const PurchaseResult& _result) override;
    // Applies a verdict; one for a transaction no longer in the queue changes nothing.
    void close(const std::shared_ptr<PaymentTransaction>& _transaction, TransactionStatus _verdict);

    std::shared_ptr<PaymentTransaction> findTransactionByTxId(const std::string& _id) const;
    std::shared_ptr<PaymentTransaction> findTransactionByProviderTxId(const std::string& _purchaseId) const;
    std::shared_ptr<PaymentTransaction> findTransactionByProductId(const std::string& _productId) const;
    const std::vector<std::shared_ptr<PaymentTransaction>>& getTransactions() const { return m_transactions; }

private:
    std::shared_ptr<PaymentTransaction> addTransaction(const Payment::Product& _product);
    // Posts the transaction's report, except a WAITING after any earlier report.
    void reportStatus(PaymentTransaction& _transaction);
    void finishTransaction(std::shared_ptr<PaymentTransaction> _transaction);
    template <class Matches>
    std::shared_ptr<PaymentTransaction> findTransaction(Matches _matches) const;

    PaymentQueueListener* m_listener;
    std::unique_ptr<PurchaseHandler> m_handler;
    std::shared_ptr<PaymentProvider> m_provider;
    core::AsyncServiceBase* m_service;
    std::vector<std::shared_ptr<PaymentTransaction>> m_transactions;
};

} // namespace payment
} // namespace zcs
