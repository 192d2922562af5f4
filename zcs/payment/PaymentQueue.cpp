/*
 * Drives each purchase from its start to its finish in the store. A provider outcome is matched to
 * a listed transaction, or gets a new one; bought and restored purchases then go through the
 * handler, whose verdict comes back to close, while failures and cancellations are reported and
 * finished at once. Pending and deferred purchases stay listed, the latter with a timer that leads
 * back to validation. Reports leave as posted copies, so the listener is not called from within
 * these steps.
 */
#include "zcs/payment/PaymentQueue.h"

#include "tarnel/modules/util/JSON.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Log.h"
#include "zcs/core/LogRedaction.h"

#include <algorithm>

namespace zcs::payment {

namespace {

const char* const kPaymentQueueTag = "Payment/PaymentQueue";
// Seconds between validations of a purchase whose verdict says to wait.
constexpr float kQueueRetryDelay = 30.0f;

// A cancelled verdict becomes REFUNDED, not CANCELED: the purchase was made and is no longer
// valid. A verdict not listed here counts as a failure.
PurchaseStatus statusOf(TransactionStatus _verdict)
{
    switch (_verdict) {
    case TRANSACTION_VALID:
        return PURCHASE_SUCCEEDED;
    case TRANSACTION_DEFERRED:
        return PURCHASE_WAITING;
    case TRANSACTION_EXPIRED:
        return PURCHASE_EXPIRED;
    case TRANSACTION_CANCELLED:
        return PURCHASE_REFUNDED;
    case TRANSACTION_INVALID:
    default:
        return PURCHASE_FAILED;
    }
}

} // namespace

PaymentQueue::PaymentQueue(PaymentQueueListener* _listener, const std::shared_ptr<PaymentProvider>& _provider,
                           std::unique_ptr<PurchaseHandler> _handler, core::AsyncServiceBase* _service)
    : m_listener(_listener), m_handler(std::move(_handler)), m_provider(_provider), m_service(_service)
{
    ZCS_LOG(kPaymentQueueTag, "PaymentQueue: %s", m_provider ? m_provider->getName().c_str() : "");
}

PaymentQueue::~PaymentQueue() = default;

std::string PaymentQueue::startPurchase(const Payment::Product& _product)
{
    ZCS_LOG(kPaymentQueueTag, "startPurchase %s", _product.getProductId().c_str());
    // Listed before the store hears of it, so an outcome reported during the call finds it.
    const std::shared_ptr<PaymentTransaction> transaction = addTransaction(_product);
    // An outcome reported during this call may already finish the transaction and take it off the
    // list; the local pointer keeps it alive for the lines below. If the store gives no id, the
    // transaction keeps its own.
    const std::string id = m_provider->startPurchase(*transaction);
    if (!id.empty())
        transaction->setId(id);
    return transaction->getId();
}

void PaymentQueue::verifyTransaction(const std::shared_ptr<PaymentTransaction>& _transaction)
{
    ZCS_LOG(kPaymentQueueTag, "verifyTransaction");
    m_handler->validate(_transaction,
                        [this](const std::shared_ptr<PaymentTransaction>& _validated, TransactionStatus _verdict) {
                            close(_validated, _verdict);
                        });
}

void PaymentQueue::onProviderPurchaseDone(const PurchaseResult& _result)
{
    ZCS_LOG(kPaymentQueueTag, "onProviderPurchaseDone");
    std::shared_ptr<PaymentTransaction> transaction;
    // A purchase just started may not carry the store's id yet, so the product is the second key.
    // If "gold" was started and T1 is reported for it, no transaction has T1 and the one for
    // "gold" is taken; once T1 is stored on it, a repeated report matches by id.
    if (m_provider->reportsTransactionId() && !_result.getTransactionId().empty()) {
        transaction = findTransactionByTxId(_result.getTransactionId());
    } else {
        transaction = findTransactionByProviderTxId(_result.getTransactionId());
        if (!transaction)
            transaction = findTransactionByProductId(_result.getProduct().getProductId());
    }
    // An outcome of no known transaction (a purchase of an earlier run) gets one.
    if (!transaction)
        transaction = addTransaction(_result.getProduct());
    transaction->setStatus(_result.getStatus());
    // The receipt data is masked: it proves the purchase.
    ZCS_LOG(kPaymentQueueTag, "onProviderPurchaseDone: transaction => %s",
            core::redactForLog(transaction->toJSON().toString(0)).c_str());
    switch (_result.getStatus()) {
    case PURCHASE_SUCCEEDED:
    case PURCHASE_RESTORED:
        // The id and the receipt must be on the transaction before validation, because the handler
        // is given nothing else.
        transaction->setPurchaseId(_result.getTransactionId());
        transaction->setReceiptData(_result.getData());
        verifyTransaction(transaction);
        break;
    case PURCHASE_PENDING:
        // Not finished, so the transaction stays listed for the final outcome.
        reportStatus(*transaction);
        break;
    default:
        reportStatus(*transaction);
        // The provider gets only the transaction to finish, so the store's id has to be on it by
        // then.
        transaction->setPurchaseId(_result.getTransactionId());
        finishTransaction(transaction);
        break;
    }
}

void PaymentQueue::close(const std::shared_ptr<PaymentTransaction>& _transaction, TransactionStatus _verdict)
{
    ZCS_LOG(kPaymentQueueTag, "close(%d)", _verdict);
    // A verdict can arrive after the transaction was finished; going on would report and finish it
    // a second time.
    if (std::find(m_transactions.begin(), m_transactions.end(), _transaction) == m_transactions.end())
        return;
    _transaction->setStatus(statusOf(_verdict));
    reportStatus(*_transaction);
    // Two deferred verdicts followed by a valid one take about a minute and give one WAITING
    // report at most, then SUCCEEDED.
    if (_verdict == TRANSACTION_DEFERRED)
        _transaction->startTimer(kQueueRetryDelay); // the store purchase stays unfinished meanwhile
    else
        finishTransaction(_transaction);
}

std::shared_ptr<PaymentTransaction> PaymentQueue::findTransactionByTxId(const std::string& _id) const
{
    return findTransaction([&](const PaymentTransaction& _transaction) { return _transaction.getId() == _id; });
}

std::shared_ptr<PaymentTransaction> PaymentQueue::findTransactionByProviderTxId(const std::string& _purchaseId) const
{
    return findTransaction(
        [&](const PaymentTransaction& _transaction) { return _transaction.getPurchaseId() == _purchaseId; });
}

std::shared_ptr<PaymentTransaction> PaymentQueue::findTransactionByProductId(const std::string& _productId) const
{
    return findTransaction([&](const PaymentTransaction& _transaction) {
        return _transaction.getProduct().getProductId() == _productId;
    });
}

// Looks only at transactions of this queue's provider and returns the first match in the order
// they were added, so of two purchases of one product the older is found.
template <class Matches>
std::shared_ptr<PaymentTransaction> PaymentQueue::findTransaction(Matches _matches) const
{
    const std::string provider = m_provider->getName();
    for (const std::shared_ptr<PaymentTransaction>& transaction : m_transactions) {
        if (transaction->getProvider() == provider && _matches(*transaction))
            return transaction;
    }
    return nullptr;
}

std::shared_ptr<PaymentTransaction> PaymentQueue::addTransaction(const Payment::Product& _product)
{
    // The transaction gets this queue as its listener, which is how its timer reaches
    // verifyTransaction.
    m_transactions.push_back(std::make_shared<PaymentTransaction>(this, m_provider->getName(), _product));
    return m_transactions.back();
}

void PaymentQueue::reportStatus(PaymentTransaction& _transaction)
{
    // Retries stay silent: WAITING is reported only when nothing was reported before.
    if (_transaction.getStatus() == PURCHASE_WAITING && _transaction.isReported())
        return;
    _transaction.setReported();
    ZCS_LOG(kPaymentQueueTag, "reportStatus(%s)", purchaseStatusToString(_transaction.getStatus()));
    const Purchase purchase(_transaction.getStatus(), _transaction.getId(), _transaction.getProduct().getProductId(),
                            _transaction.getReceiptId(), _transaction.getPurchaseId(), _transaction.getVoucherId());
    // The job captures the listener and a copy of the purchase, not the queue or the transaction,
    // so later status changes or the removal of the transaction do not alter what is reported.
    PaymentQueueListener* listener = m_listener;
    m_service->postCallback([listener, purchase] { listener->onPaymentTransactionUpdated(purchase); });
}

// Taken by value because callers may pass an element of the list itself; the copy stays intact
// while that element is erased.
void PaymentQueue::finishTransaction(std::shared_ptr<PaymentTransaction> _transaction)
{
    ZCS_LOG(kPaymentQueueTag, "finishTransaction");
    m_provider->finishPurchase(*_transaction);
    std::erase(m_transactions, _transaction);
}

} // namespace zcs::payment
