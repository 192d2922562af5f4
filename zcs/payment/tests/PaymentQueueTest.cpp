/*
 * Drives a PaymentQueue from both ends: the test plays the store through TestProvider and the
 * validator through ScriptedHandler, then reads what the recording listener received. A store
 * outcome finds or creates a transaction, a successful one goes to the handler, and the handler's
 * verdict becomes the report and finishes the purchase. Events are pumped before the listener is
 * checked, as reports are not expected to be there at once. One test uses CloudPurchaseHandler and
 * the local backend instead, to check when validations are repeated.
 */
#include "platform/store/ReceiptSignature.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/payment/CloudPurchaseHandler.h"
#include "zcs/payment/tests/CommerceFixture.h"
#include "zcs/payment/tests/TestProviders.h"

namespace {

using namespace zcs::payment;
using Product = zcs::Payment::Product;

// A validator whose verdicts the test gives, one validation at a time.
class ScriptedHandler : public PurchaseHandler {
public:
    // Decides nothing, so the transaction stays in the queue unvalidated until the test calls
    // answer().
    void validate(const std::shared_ptr<PaymentTransaction>& _transaction, Completion _completion) override
    {
        pending.push_back({_transaction, std::move(_completion)});
    }
    // Answers the oldest validation first. At least one must be pending, since front() of an empty
    // vector is undefined.
    void answer(TransactionStatus _verdict)
    {
        // The entry leaves the list before its completion runs, so a validation started from
        // within the completion could append without disturbing the one being answered.
        auto [transaction, completion] = std::move(pending.front());
        pending.erase(pending.begin());
        completion(transaction, _verdict);
    }

    // The shared pointers keep a transaction readable even after the queue has dropped it.
    std::vector<std::pair<std::shared_ptr<PaymentTransaction>, Completion>> pending;
};

class PaymentQueueTest : public CommerceFixture {
protected:
    void SetUp() override
    {
        CommerceFixture::SetUp();
        m_catalog = std::make_shared<FixedCatalog>(service(), FixedCatalog::ProductList{});
        m_provider = std::make_shared<TestProvider>(m_catalog);
    }

    // A queue over the test provider, which reports to it.
    std::shared_ptr<PaymentQueue> queueWith(std::unique_ptr<PurchaseHandler> _handler)
    {
        auto queue = std::make_shared<PaymentQueue>(&m_listener, m_provider, std::move(_handler), &service());
        // Outcomes the test feeds to the provider go to the queue made last, which lets one test
        // build several queues over the same provider.
        m_provider->setPaymentProviderListener(queue);
        return queue;
    }

    // Pumps for a fixed time instead of waiting for a condition, so a report that should not come
    // also gets its chance to show up.
    void deliverReports() { pumpFor(std::chrono::milliseconds(20)); }

    RecordingQueueListener m_listener;
    std::shared_ptr<FixedCatalog> m_catalog;
    std::shared_ptr<TestProvider> m_provider;
};

TEST_F(PaymentQueueTest, EachVerdictBecomesItsReportAndFinishesThePurchase)
{
    struct Case {
        PurchaseStatus outcome;
        TransactionStatus verdict;
        PurchaseStatus report;
    };
    // The report follows the verdict and not the store's outcome: a restored purchase found valid
    // is reported as PURCHASE_SUCCEEDED, and a succeeded one found expired as PURCHASE_EXPIRED.
    const Case cases[] = {
        {PURCHASE_SUCCEEDED, TRANSACTION_VALID, PURCHASE_SUCCEEDED},
        {PURCHASE_RESTORED, TRANSACTION_VALID, PURCHASE_SUCCEEDED},
        {PURCHASE_SUCCEEDED, TRANSACTION_INVALID, PURCHASE_FAILED},
        {PURCHASE_SUCCEEDED, TRANSACTION_EXPIRED, PURCHASE_EXPIRED},
        {PURCHASE_SUCCEEDED, TRANSACTION_CANCELLED, PURCHASE_REFUNDED},
    };
    for (const Case& c : cases) {
        // The listener and the provider are shared by all cases. Without clearing them, the second
        // case would find two reports and two finished ids.
        m_listener.reports.clear();
        m_provider->finished.clear();
        auto handler = std::make_unique<ScriptedHandler>();
        // Taken before the pointer is moved into the queue. The handler object itself stays where
        // it is, so the reference holds while the queue owns it.
        ScriptedHandler& scripted = *handler;
        const auto queue = queueWith(std::move(handler));
        m_provider->nextId = "";
        const std::string id = queue->startPurchase(testProduct("a"));
        m_provider->purchaseDone(testProduct("a"), c.outcome, "store-1", {{"receipt-data", "abc"}});
        // Asserted, not just expected, because the next lines index the first entry.
        ASSERT_EQ(scripted.pending.size(), 1u);
        EXPECT_EQ(scripted.pending[0].first->getPurchaseId(), "store-1");
        EXPECT_EQ(scripted.pending[0].first->getReceiptData().at("receipt-data"), "abc");
        scripted.answer(c.verdict);
        deliverReports();
        ASSERT_EQ(m_listener.statuses(), std::vector<PurchaseStatus>{c.report}) << c.verdict;
        EXPECT_EQ(m_listener.reports[0].transactionId, id);
        EXPECT_EQ(m_listener.reports[0].purchaseId, "store-1");
        // The provider is told to finish the queue's own id, not the store's "store-1".
        EXPECT_EQ(m_provider->finished, std::vector<std::string>{id});
        EXPECT_TRUE(queue->getTransactions().empty());
    }
}

// A cancelled or failed outcome leaves nothing to validate, so it must skip the handler yet still
// be reported, finished and removed from the queue.
TEST_F(PaymentQueueTest, FinalStoreOutcomesAreReportedAndFinishedWithoutValidation)
{
    auto handler = std::make_unique<ScriptedHandler>();
    ScriptedHandler& scripted = *handler;
    const auto queue = queueWith(std::move(handler));
    m_provider->nextId = "uuid-1";
    EXPECT_EQ(queue->startPurchase(testProduct("a")), "uuid-1");
    m_provider->purchaseFailed(testProduct("a"), PURCHASE_CANCELED);
    // An outcome of an earlier run makes its own transaction.
    m_provider->purchaseDone(testProduct("b"), PURCHASE_FAILED, "old", {});
    deliverReports();
    EXPECT_TRUE(scripted.pending.empty());
    EXPECT_EQ(m_listener.statuses(), (std::vector<PurchaseStatus>{PURCHASE_CANCELED, PURCHASE_FAILED}));
    EXPECT_EQ(m_listener.reports[0].transactionId, "uuid-1");
    EXPECT_EQ(m_listener.reports[1].productId, "b");
    // Two, because the failure of "b" is finished as well, although no startPurchase() call
    // preceded it.
    EXPECT_EQ(m_provider->finished.size(), 2u);
    EXPECT_TRUE(queue->getTransactions().empty());
}

// A deferral normally reports PURCHASE_WAITING, but here the listener has already heard
// PURCHASE_PENDING, so the deferral stays silent and the next report is the final one.
TEST_F(PaymentQueueTest, APendingPurchaseLaterDeferredNeverReportsWaiting)
{
    auto handler = std::make_unique<ScriptedHandler>();
    ScriptedHandler& scripted = *handler;
    const auto queue = queueWith(std::move(handler));
    queue->startPurchase(testProduct("a"));
    m_provider->purchaseDone(testProduct("a"), PURCHASE_PENDING, "store-1", {});
    ASSERT_EQ(queue->getTransactions().size(), 1u);
    EXPECT_EQ(queue->getTransactions()[0]->getPurchaseId(), "") << "a pending purchase keeps its id";
    m_provider->purchaseDone(testProduct("a"), PURCHASE_SUCCEEDED, "store-1", {});
    // Deferring empties the handler's list but keeps the transaction queued. The entry found after
    // 30 seconds is therefore a second validation of the same purchase.
    scripted.answer(TRANSACTION_DEFERRED);
    advance(30.0f);
    ASSERT_EQ(scripted.pending.size(), 1u) << "validated again";
    scripted.answer(TRANSACTION_VALID);
    deliverReports();
    EXPECT_EQ(m_listener.statuses(), (std::vector<PurchaseStatus>{PURCHASE_PENDING, PURCHASE_SUCCEEDED}));
}

// Two purchases of the same product are open, so the product alone cannot tell which one an
// outcome belongs to. The id does: the outcome sent for the second must leave the first as it was.
TEST_F(PaymentQueueTest, OutcomesFindTheirTransactionByTheQueuesIdWhenTheProviderReportsIt)
{
    auto handler = std::make_unique<ScriptedHandler>();
    ScriptedHandler& scripted = *handler;
    const auto queue = queueWith(std::move(handler));
    m_provider->reportsIds = true;
    m_provider->nextId = "";
    const std::string first = queue->startPurchase(testProduct("a"));
    const std::string second = queue->startPurchase(testProduct("a"));
    m_provider->purchaseDone(testProduct("a"), PURCHASE_SUCCEEDED, second, {});
    ASSERT_EQ(scripted.pending.size(), 1u);
    EXPECT_EQ(scripted.pending[0].first->getId(), second);
    EXPECT_EQ(queue->findTransactionByTxId(first)->getPurchaseId(), "");
    // A verdict for a transaction that left the queue changes nothing.
    const std::shared_ptr<PaymentTransaction> kept = scripted.pending[0].first;
    // Closing reports PURCHASE_SUCCEEDED and removes the transaction while its validation is still
    // open. If the late TRANSACTION_INVALID were acted on, a PURCHASE_FAILED report would follow.
    queue->close(kept, TRANSACTION_VALID);
    scripted.answer(TRANSACTION_INVALID);
    deliverReports();
    EXPECT_EQ(m_listener.statuses(), std::vector<PurchaseStatus>{PURCHASE_SUCCEEDED});
}

// Three broker answers, traced by time: the request at 0 seconds gives the waiting report, the one
// at 30 gives none, and the one at 60 gives the success with its receipt and voucher.
TEST_F(PaymentQueueTest, TwoDeferredVerdictsGiveOneWaitingReportAndValidationsThirtySecondsApart)
{
    ASSERT_TRUE(scriptReceiptStatuses({"Pending", "Pending", "Purchased"}));
    const auto queue = queueWith(std::make_unique<CloudPurchaseHandler>(session(), &service()));
    // Counts start from zero here, so the numbers checked below belong to this purchase alone.
    ASSERT_TRUE(backend().resetRequestCounts());
    const Product gold(R"({"productId":"gold_pack_1","productToken":"pt-gold-pack-1","consumable":true})");
    // A purchase the broker can prove: the simulated store's, signed.
    m_provider->name = "Simulator";
    queue->startPurchase(gold);
    m_provider->purchaseDone(gold, PURCHASE_SUCCEEDED, "store-1",
                             {{"productId", "kelvane.gold_pack_1"},
                              {"transactionId", "queue-1"},
                              {"signature", Kelvane::Store::SignPurchase(testsupport::LocalBackendServer::kStoreKey,
                                                                         "queue-1", "kelvane.gold_pack_1")}});
    ASSERT_TRUE(pump([&] { return m_listener.reports.size() == 1; }));
    EXPECT_EQ(m_listener.statuses(), std::vector<PurchaseStatus>{PURCHASE_WAITING});
    EXPECT_EQ(backend().requestCount(kBrokerPath), 1);

    advance(29.0f);
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(backend().requestCount(kBrokerPath), 1) << "not before 30 seconds";
    advance(1.0f);
    ASSERT_TRUE(pump([&] { return backend().requestCount(kBrokerPath) == 2; }));
    // Gives the second "Pending" answer time to arrive. Without this the check for no further
    // report could pass just because the answer was still on its way.
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(m_listener.reports.size(), 1u) << "the second wait is not reported";

    advance(30.0f);
    ASSERT_TRUE(pump([&] { return m_listener.reports.size() == 2; }));
    EXPECT_EQ(backend().requestCount(kBrokerPath), 3);
    const Purchase& bought = m_listener.reports[1];
    EXPECT_EQ(bought.status, PURCHASE_SUCCEEDED);
    // rfind() with position 0 can match at the start of the string only, so a result of 0 means
    // that the id begins with the prefix.
    EXPECT_EQ(bought.receiptId.rfind("receipt-", 0), 0u);
    EXPECT_EQ(bought.voucherId.rfind("voucher-", 0), 0u);
    // Three validations, but the store's purchase is finished once, after the final verdict.
    EXPECT_EQ(m_provider->finished.size(), 1u);
}

// Values without a status, such as 8 and -1, still give a readable text instead of a null or stray
// pointer. Payment::Info must name a status the same way.
TEST(PurchaseStatusText, NamesEveryStatusAndUndefinedBeyond)
{
    EXPECT_STREQ(purchaseStatusToString(PURCHASE_SUCCEEDED), "PURCHASE_SUCCEEDED");
    EXPECT_STREQ(purchaseStatusToString(PURCHASE_CANCELED), "PURCHASE_CANCELED");
    EXPECT_STREQ(purchaseStatusToString(PURCHASE_REFUNDED), "PURCHASE_REFUNDED");
    EXPECT_STREQ(purchaseStatusToString(8), "PURCHASE_UNDEFINED");
    EXPECT_STREQ(purchaseStatusToString(-1), "PURCHASE_UNDEFINED");
    EXPECT_STREQ(zcs::Payment::Info::statusToString(5), "PURCHASE_WAITING");
}

TEST_F(PaymentQueueTest, ANewTransactionWritesItsEmptyFields)
{
    PaymentTransaction transaction(nullptr, "Test", testProduct("a"));
    EXPECT_EQ(transaction.getId().size(), 36u);
    const util::JSON json = transaction.toJSON();
    EXPECT_EQ(json["status"].asNumber().i, 1);
    EXPECT_EQ(json["receiptId"].asString(), "");
    EXPECT_EQ(json["purchaseId"].asString(), "");
    EXPECT_EQ(json["receipt"]["id"].asString(), "");
    // Receipt data that was never set is written as an empty object, so the member is there for a
    // reader.
    EXPECT_EQ(json["receipt"]["data"].toString(0), "{}");
    // The product is stored as a string that itself holds JSON, not as a nested object, which is
    // why it goes through Product's constructor again.
    EXPECT_EQ(Product(json["product"].asString()).getProductId(), "a");
}

} // namespace
