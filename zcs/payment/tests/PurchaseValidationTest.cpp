/*
 * Runs bought transactions through a purchase handler and checks the verdict each one gets. The
 * cloud handler posts the product token and the store receipt to the broker of a local backend,
 * then turns the answer into receipt id, voucher id, status and an analytics event. Tests script
 * receipt states or faults in the broker before calling validate, and then pump the event loop
 * until the completion arrives. The local handler, built only with developer payments, needs no
 * broker and decides by whether the provider is known.
 */
#include "platform/store/ReceiptSignature.h"
#include "tarnel/modules/util/BaseN.h"
#include "testsupport/LocalBackendServer.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/payment/CloudPurchaseHandler.h"
#include "zcs/payment/PaymentProviderFactory.h"
#include "zcs/payment/tests/CommerceFixture.h"
#include "zcs/payment/tests/TestProviders.h"
#if KELVANE_DEVELOPER_PAYMENTS
#include "zcs/payment/LocalPurchaseHandler.h"
#endif

#include <algorithm>

namespace {

using namespace zcs::payment;
using Product = zcs::Payment::Product;

// What one completion call delivered. The shared pointer lets a test check that the verdict
// belongs to the very transaction it passed in.
struct Verdict {
    std::shared_ptr<PaymentTransaction> transaction;
    TransactionStatus status;
};

// Standard base64, as the store provider sends its receipt file.
std::string base64(const std::string& _bytes)
{
    // The URL-safe alphabet differs from the standard one in two characters, '-' for '+' and '_'
    // for '/', so swapping these two back is enough.
    std::string text = util::Base64Url::encode(_bytes);
    std::replace(text.begin(), text.end(), '-', '+');
    std::replace(text.begin(), text.end(), '_', '/');
    return text;
}

// A store receipt file holding one purchase, signed with the key.
std::string receiptOf(const std::string& _transactionId, const std::string& _productId,
                      const std::string& _key = testsupport::LocalBackendServer::kStoreKey)
{
    // The signature covers the transaction id and the product id under the key, so changing any of
    // the three gives a receipt that the broker refuses. The ids are pasted into the JSON
    // unescaped and must not contain quotes or backslashes.
    return base64(R"({"purchases":[{"transactionId":")" + _transactionId + R"(","productId":")" + _productId +
                  R"(","signature":")" + Kelvane::Store::SignPurchase(_key, _transactionId, _productId) + R"("}]})");
}

// A store transaction the backend has not seen yet.
std::string newTransactionId()
{
    // The counter is static, so ids keep rising over all the tests of the process: "validation-1",
    // "validation-2" and so on.
    static int s_next = 0;
    return "validation-" + std::to_string(++s_next);
}

class PurchaseValidationTest : public CommerceFixture {
protected:
    // A bought transaction of the catalog's product with the token, and its own store receipt.
    static std::shared_ptr<PaymentTransaction> bought(const std::string& _token = "pt-gold-pack-1",
                                                      const std::string& _provider = "iOSStore")
    {
        // By default everything agrees: the product's store id, the product named in the signed
        // receipt and product_id. A test that wants a refusal changes just one of them.
        auto transaction = std::make_shared<PaymentTransaction>(
            nullptr, _provider,
            Product(R"({"productId":"gold_pack_1","providerProductId":"kelvane.gold_pack_1","productToken":")" +
                    _token + R"(","consumable":true})"));
        // Chosen apart from the id inside the receipt, so the tests can see that the event's
        // transaction_id is the purchase id and not the receipt's transaction.
        transaction->setPurchaseId("store-7");
        transaction->setReceiptData({{"receipt-data", receiptOf(newTransactionId(), "kelvane.gold_pack_1")},
                                     {"product_id", "kelvane.gold_pack_1"}});
        return transaction;
    }

    PurchaseHandler::Completion recordInto(std::vector<Verdict>& _verdicts)
    {
        // The vector is captured by reference, so it must outlive the handler or at least its
        // pending validations. Tests declare it before the handler for this reason.
        return [&_verdicts](const std::shared_ptr<PaymentTransaction>& _transaction, TransactionStatus _status) {
            _verdicts.push_back({_transaction, _status});
        };
    }

    // The one verdict of a validation.
    Verdict validateOnce(PurchaseHandler& _handler, const std::shared_ptr<PaymentTransaction>& _transaction)
    {
        std::vector<Verdict> verdicts;
        _handler.validate(_transaction, recordInto(verdicts));
        // If no verdict comes in time the test is marked as failed but goes on. The return below
        // then supplies a deferred verdict, because front() on an empty vector is undefined.
        EXPECT_TRUE(pump([&] { return !verdicts.empty(); }));
        return verdicts.empty() ? Verdict{_transaction, TRANSACTION_DEFERRED} : verdicts.front();
    }

    // The parameters of the last "wallet_purchase_flow" event.
    std::map<std::string, std::string> lastEvent()
    {
        const auto sent = events();
        // Searched from the end, since events of earlier validations in the same test are still in
        // the list. Without such an event the map is empty, and a caller's at() throws.
        for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
            if (it->name == "wallet_purchase_flow")
                return it->parameters;
        }
        return {};
    }
};

TEST_F(PurchaseValidationTest, AnAcceptedPurchaseGetsItsReceiptAndVoucher)
{
    CloudPurchaseHandler handler(session(), &service());
    const auto transaction = bought();
    const Verdict verdict = validateOnce(handler, transaction);
    EXPECT_EQ(verdict.status, TRANSACTION_VALID);
    // rfind with position 0 can match only at the very start, so this is a test for the prefix.
    EXPECT_EQ(transaction->getReceiptId().rfind("receipt-", 0), 0u);
    EXPECT_EQ(transaction->getVoucherId().rfind("voucher-", 0), 0u);
    const std::map<std::string, std::string> expected = {
        {"action", "payment_broker_purchase_request_completed"},
        {"http_status", "200"},
        {"receipt_id", transaction->getReceiptId()},
        {"voucher_id", transaction->getVoucherId()},
        {"provider_id", "kelvane.gold_pack_1"},
        {"provider_name", "iOSStore"},
        {"receipt_status", "Purchased"},
        {"transaction_id", "store-7"},
    };
    // Whole maps are compared, so a parameter too many fails the test just like one that is absent
    // or wrong.
    EXPECT_EQ(lastEvent(), expected);
}

TEST_F(PurchaseValidationTest, ReceiptStatesAndFailuresGiveTheirVerdicts)
{
    struct Case {
        const char* label;
        std::vector<std::string> script;   // receipt states of the broker
        std::optional<backend::Fault> fault; // or what answers instead of it
        TransactionStatus verdict;
        const char* httpStatus;
        const char* receiptStatus;
        const char* voucherId;
    };
    backend::Fault dropped;
    dropped.drop = true;
    // Only a 200 answer with a known receipt state settles a purchase. An unknown state, a server
    // error, unreadable JSON, members of other types and a dropped connection are all deferred, so
    // the purchase isn't lost. The 500 row carries "Purchased" in its body to show that the body
    // of a failed request doesn't count, and the dropped connection is reported as "500" too.
    const Case cases[] = {
        {"failed", {"Failed"}, std::nullopt, TRANSACTION_INVALID, "200", "Failed", "not available"},
        {"expired", {"Expired"}, std::nullopt, TRANSACTION_EXPIRED, "200", "Expired", "not available"},
        {"cancelled", {"Cancelled"}, std::nullopt, TRANSACTION_CANCELLED, "200", "Cancelled", "not available"},
        {"pending", {"Pending"}, std::nullopt, TRANSACTION_DEFERRED, "200", "Pending", "not available"},
        {"unknown state", {"Shipped"}, std::nullopt, TRANSACTION_DEFERRED, "200", "Shipped", "not available"},
        {"server error", {}, answer(500, R"({"receipt":{"status":"Purchased"}})"), TRANSACTION_DEFERRED, "500", "",
         "not available"},
        {"no JSON", {}, answer(200, "<html>"), TRANSACTION_DEFERRED, "200", "", "not available"},
        {"members of other types", {}, answer(200, R"({"receipt":{"status":1,"receiptId":2},"voucher":{"id":3}})"),
         TRANSACTION_DEFERRED, "200", "", "not available"},
        {"no connection", {}, dropped, TRANSACTION_DEFERRED, "500", "", "not available"},
    };
    CloudPurchaseHandler handler(session(), &service());
    for (const Case& c : cases) {
        ASSERT_TRUE(scriptReceiptStatuses(c.script));
        if (c.fault) {
            ASSERT_TRUE(backend().addFault(kBrokerPath, *c.fault));
        }
        const auto transaction = bought();
        EXPECT_EQ(validateOnce(handler, transaction).status, c.verdict) << c.label;
        const std::map<std::string, std::string> event = lastEvent();
        EXPECT_EQ(event.at("http_status"), c.httpStatus) << c.label;
        EXPECT_EQ(event.at("receipt_status"), c.receiptStatus) << c.label;
        EXPECT_EQ(event.at("voucher_id"), c.voucherId) << c.label;
        // "not available" is wording for the event alone; the transaction itself keeps an empty
        // voucher id.
        EXPECT_EQ(transaction->getVoucherId(), "") << c.label;
    }
    EXPECT_EQ(logged("Obsolete receipt status = Pending").size(), 1u);
    EXPECT_EQ(logged("Obsolete receipt status").size(), 1u) << "an unknown state is no obsolete one";
    // Just the "<html>" row fails to parse. Members of other types are still valid JSON and are
    // read as absent without this message.
    EXPECT_EQ(logged("response JSON parsing failed: ").size(), 1u);
}

TEST_F(PurchaseValidationTest, AnUnknownProductTokenIsAFailedReceipt)
{
    CloudPurchaseHandler handler(session(), &service());
    // The store receipt is in order here and only the token is unknown. The broker answers with a
    // failed receipt that has an id of its own, so the verdict is final and not deferred.
    const auto transaction = bought("pt-no-such-product");
    EXPECT_EQ(validateOnce(handler, transaction).status, TRANSACTION_INVALID);
    EXPECT_FALSE(transaction->getReceiptId().empty());
}

TEST_F(PurchaseValidationTest, ValidationsGoOutOneAtATimeEachAfterThePreviousVerdict)
{
    ASSERT_TRUE(backend().addFault(kBrokerPath, delayed(300)));
    CloudPurchaseHandler handler(session(), &service());
    // Counting starts afresh just before the validations, so the numbers below are those of these
    // three alone.
    ASSERT_TRUE(backend().resetRequestCounts());
    std::vector<Verdict> verdicts;
    std::vector<int64_t> requestsAtVerdict;
    const std::vector<std::shared_ptr<PaymentTransaction>> transactions = {bought(), bought(), bought()};
    for (const auto& transaction : transactions) {
        handler.validate(transaction, [&](const std::shared_ptr<PaymentTransaction>& _transaction,
                                          TransactionStatus _status) {
            verdicts.push_back({_transaction, _status});
            // Taken inside the completion, the count shows how many requests had reached the
            // broker by then. One at a time gives 1, 2, 3, while three sent together would give 3
            // at the first verdict.
            requestsAtVerdict.push_back(backend().requestCount(kBrokerPath));
        });
    }
    // Each reply is slow, so requests sent together would all have arrived by the first verdict.
    ASSERT_TRUE(pump([&] { return verdicts.size() == 3; }));
    EXPECT_EQ(requestsAtVerdict, (std::vector<int64_t>{1, 2, 3}));
    for (std::size_t i = 0; i < 3; ++i) {
        // The queue keeps its order: each verdict comes with the transaction that was handed in at
        // the same place.
        EXPECT_EQ(verdicts[i].transaction, transactions[i]);
        EXPECT_EQ(verdicts[i].status, TRANSACTION_VALID);
    }
}

TEST_F(PurchaseValidationTest, AHandlerGoneBeforeTheAnswerGivesNoVerdict)
{
    ASSERT_TRUE(backend().addFault(kBrokerPath, delayed(300)));
    std::vector<Verdict> verdicts;
    {
        // The inner scope destroys the handler right after both calls, with the first answer still
        // held back by the delay and the second validation waiting its turn.
        CloudPurchaseHandler handler(session(), &service());
        handler.validate(bought(), recordInto(verdicts));
        handler.validate(bought(), recordInto(verdicts));
    }
    // Two delayed answers in a row take about 600 ms, so in 800 ms a verdict that was still going
    // to come would have come.
    pumpFor(std::chrono::milliseconds(800));
    EXPECT_TRUE(verdicts.empty());
}

TEST_F(PurchaseValidationTest, TheBrokerChecksTheStoreReceiptOfStorePurchases)
{
    const std::string unsignedReceipt =
        base64(R"({"purchases":[{"transactionId":"u-1","productId":"kelvane.gold_pack_1"}]})");
    // The first row is the valid case, and the others each spoil one thing about it: the product
    // asked for, the product bought, the signature, its key, the encoding, the contents or the
    // receipt's presence. In the last row a receipt that passes for "iOSStore" is refused because
    // the purchase is sent as "Simulator".
    const struct {
        const char* label;
        std::string provider;
        std::map<std::string, std::string> receipt;
        TransactionStatus status;
    } cases[] = {
        {"receipt with the purchase", "iOSStore",
         {{"receipt-data", receiptOf(newTransactionId(), "kelvane.gold_pack_1")}, {"product_id", "kelvane.gold_pack_1"}},
         TRANSACTION_VALID},
        {"another store product", "iOSStore",
         {{"receipt-data", receiptOf(newTransactionId(), "kelvane.gold_pack_1")}, {"product_id", "kelvane.gold_pack_2"}},
         TRANSACTION_INVALID},
        {"purchase not in the receipt", "iOSStore",
         {{"receipt-data", receiptOf(newTransactionId(), "kelvane.gold_pack_2")}, {"product_id", "kelvane.gold_pack_1"}},
         TRANSACTION_INVALID},
        {"unsigned purchase", "iOSStore", {{"receipt-data", unsignedReceipt}, {"product_id", "kelvane.gold_pack_1"}},
         TRANSACTION_INVALID},
        {"signed with another key", "iOSStore",
         {{"receipt-data", receiptOf(newTransactionId(), "kelvane.gold_pack_1", "another key")},
          {"product_id", "kelvane.gold_pack_1"}},
         TRANSACTION_INVALID},
        {"not base64", "iOSStore", {{"receipt-data", "%%%"}, {"product_id", "kelvane.gold_pack_1"}}, TRANSACTION_INVALID},
        {"not a receipt", "iOSStore", {{"receipt-data", base64("[1,2]")}, {"product_id", "kelvane.gold_pack_1"}},
         TRANSACTION_INVALID},
        {"no receipt", "iOSStore", {{"product_id", "kelvane.gold_pack_1"}}, TRANSACTION_INVALID},
        {"a simulated purchase without its signature", "Simulator",
         {{"receipt-data", receiptOf(newTransactionId(), "kelvane.gold_pack_1")}, {"product_id", "kelvane.gold_pack_1"}},
         TRANSACTION_INVALID},
    };
    CloudPurchaseHandler handler(session(), &service());
    for (const auto& c : cases) {
        const auto transaction = bought("pt-gold-pack-1", c.provider);
        transaction->setReceiptData(c.receipt);
        EXPECT_EQ(validateOnce(handler, transaction).status, c.status) << c.label;
    }
}

TEST_F(PurchaseValidationTest, MalformedPurchasesAndStrangersAreRefusedByTheBroker)
{
    const auto client = backend().client();
    // Goes to the broker directly, since the handler would never send such requests. The body is
    // well formed, so the 401 can only come from the absent access token.
    const httplib::Result anonymous = client->Post(kBrokerPath, R"({"productToken":"pt-gold-pack-1","provider":"x",)"
                                                                R"("providerReceipt":{}})", "application/json");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401);
    const std::string token = session()->getAccessToken();
    // With a token the same path gets as far as the body: a numeric product token, a receipt entry
    // that isn't a text, and an array instead of an object.
    for (const char* body : {R"({"productToken":1,"provider":"x","providerReceipt":{}})",
                             R"({"productToken":"t","provider":"x","providerReceipt":{"a":1}})", "[]"}) {
        const httplib::Result result = client->Post(kBrokerPath, {{"Zumel-Access-Token", token}}, body,
                                                    "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400) << body;
    }
}

#if KELVANE_DEVELOPER_PAYMENTS
TEST_F(PurchaseValidationTest, TheLocalCheckAcceptsPurchasesOfKnownProvidersOnly)
{
    const auto catalog = std::make_shared<FixedCatalog>(service(), FixedCatalog::ProductList{});
    // The local check looks the provider up by its name, so the simulator must exist while the
    // first purchase is validated. It is released again at the end of the test.
    const std::shared_ptr<PaymentProvider> simulator = getPaymentProvider("Simulator", catalog);
    LocalPurchaseHandler handler;
    EXPECT_EQ(validateOnce(handler, bought("pt-gold-pack-1", "Simulator")).status, TRANSACTION_VALID);
    EXPECT_EQ(validateOnce(handler, bought("t", "Nowhere")).status, TRANSACTION_INVALID);
    EXPECT_EQ(logged("provider 'Nowhere' not found").size(), 1u);
    releasePaymentProvider(simulator);
}

TEST_F(PurchaseValidationTest, ALocalHandlerGoneBeforeItsVerdictsDeliversNone)
{
    std::vector<Verdict> verdicts;
    // Five verdicts are pending each time a handler goes out of scope. Finding none at the end
    // also shows that validate doesn't call the completion before it returns.
    for (int round = 0; round < 3; ++round) {
        LocalPurchaseHandler handler;
        for (int i = 0; i < 5; ++i)
            handler.validate(bought("t", "Nowhere"), recordInto(verdicts));
    }
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(verdicts.empty());
}
#endif

} // namespace
