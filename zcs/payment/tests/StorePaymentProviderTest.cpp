/*
 * Tests the store payment provider against the platform's Store class at two levels. The first
 * fixture opens a store in a folder of its own, plays the store's part by hand and reads the
 * outcomes the provider hands to a recording listener. The second goes through the whole payment
 * service, with the backend's catalog, broker and wallet. Store reports travel through an observer
 * and an event queue, so a test first completes something in the store and then calls deliver()
 * before it looks at the results. The shared store is one pointer for the process, so both
 * fixtures clear it before the store goes.
 */
#include "platform/store/Store.h"
#include "tarnel/modules/io/tests/TempFolder.h"
#include "tarnel/modules/util/BaseN.h"
#include "zcs/core/Log.h"
#include "zcs/payment/PaymentProviderFactory.h"
#include "zcs/payment/PaymentTransaction.h"
#include "zcs/payment/ios+osx/StoreAccountHash.h"
#include "zcs/payment/ios+osx/StoreKitObserver.h"
#include "zcs/payment/ios+osx/StorePaymentProvider.h"
#include "testsupport/LocalBackendServer.h"
#include "zcs/payment/tests/PaymentFixture.h"
#include "zcs/payment/tests/TestProviders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace zcs::payment;
using Kelvane::Store::Store;
using Kelvane::Store::TransactionState;
using Product = zcs::Payment::Product;

TEST(StoreAccountHash, IsTheSha256OfTheAccountIdInEightGroups)
{
    const std::string hash = storeAccountHash("abc");
    // 64 hex digits in groups of eight need 7 hyphens, which makes 71 characters.
    EXPECT_EQ(hash.size(), 71u);
    EXPECT_EQ(hash, "ba7816bf-8f01cfea-414140de-5dae2223-b00361a3-96177a9c-b410ff61-f20015ad");
    EXPECT_EQ(storeAccountHash("").substr(0, 8), "e3b0c442");
}

// The store's products for these tests: gold in three locales, and a non-consumable.
const char* const kProducts = R"({"products": [
    {"id": "kelvane.gold", "title": "Pouch of Gold", "description": "100 gold",
     "prices": {"en_US": "0.99", "de_DE": "1.09", "eo": "0.95"}},
    {"id": "kelvane.more_gold", "title": "Bag of Gold", "description": "550 gold", "prices": {"en_US": "4.99"}},
    {"id": "kelvane.unlock", "title": "Unlock", "description": "Everything", "consumable": false,
     "prices": {"en_US": "2.99"}}
]})";

// A catalog product sold in the store under the store id.
Product catalogProduct(const std::string& _id, const std::string& _storeId, bool _consumable = true)
{
    // The token is derived from the id, so "gold" gives "pt-gold". Both ids go into the JSON
    // unescaped and must not contain quotes.
    return Product(R"({"productId":")" + _id + R"(","providerProductId":")" + _storeId + R"(","productToken":"pt-)" +
                   _id + R"(","consumable":)" + (_consumable ? "true" : "false") + "}");
}

// Every outcome the provider reports, in order.
struct RecordingProviderListener final : PaymentProviderListener {
    void onProviderPurchaseDone(const PurchaseResult& _result) override { results.push_back(_result); }
    std::vector<PurchaseResult> results;
};

// The standard base64 text's bytes.
std::string fromBase64(std::string _text)
{
    // The decoder expects the URL-safe alphabet, so the two characters that differ are mapped back
    // first. The text is taken by value because it is changed in place.
    std::replace(_text.begin(), _text.end(), '+', '-');
    std::replace(_text.begin(), _text.end(), '/', '_');
    return util::Base64Url::decode(_text);
}

// A store over the test's products in a folder of its own, observed as the process's
// store, and a store provider over a fixed catalog with a recording listener.
class StorePaymentProviderTest : public CommerceFixture {
protected:
    void SetUp() override
    {
        CommerceFixture::SetUp();
        zcs::core::installSystemLog(); // the cloud log reaches the platform's listeners
    }
    void TearDown() override
    {
        zcs::core::removeSystemLog();
        // The provider holds a reference to the store, so it goes before the store does. The
        // shared pointer is cleared in between, so that nothing reaches a destroyed store through
        // it.
        m_provider.reset();
        Store::SetShared(nullptr);
        m_store.reset();
        CommerceFixture::TearDown();
    }

    Store& openStore(Kelvane::Store::Settings _settings = {})
    {
        TempFolder::writeFile(m_folder / "products.json", kProducts);
        _settings.productsFile = m_folder / "products.json";
        _settings.dataFolder = m_folder.path();
        _settings.receiptKey = testsupport::LocalBackendServer::kStoreKey;
        // A test may open several stores in turn. The provider of the previous one has to go
        // first, since it refers to the store that the assignment below destroys.
        m_provider.reset();
        Store::SetShared(nullptr);
        m_store = std::make_unique<Store>(_settings);
        Store::SetShared(m_store.get());
        // The observer watches the shared store, so it can start only after SetShared has named
        // the new one.
        StoreKitObserver::startObserving();
        return *m_store;
    }

    // Initialises a new provider over the catalog; _answer is the store's part.
    std::optional<PaymentProvider::PaymentProviderStatus> initialise(
        FixedCatalog::ProductList _catalog, const std::shared_ptr<zcs::IdentitySessionBase>& _identity = nullptr,
        const std::function<void()>& _answer = nullptr)
    {
        // A new catalog for each call means its list of updates starts empty. The listener, in
        // contrast, is kept, so its results add up over several providers.
        m_catalog = std::make_shared<FixedCatalog>(service(), std::move(_catalog));
        m_provider = std::make_shared<StorePaymentProvider>(m_catalog, *m_store);
        m_provider->setPaymentProviderListener(m_listener);
        return initialiseAgain(_identity, _answer);
    }
    std::optional<PaymentProvider::PaymentProviderStatus> initialiseAgain(
        const std::shared_ptr<zcs::IdentitySessionBase>& _identity = nullptr,
        const std::function<void()>& _answer = nullptr)
    {
        // Cleared so that the outcome of an earlier initialisation can't end the pump at once.
        status.reset();
        m_provider->initialize(sharedService(), _identity,
                               [this](PaymentProvider::PaymentProviderStatus _status, const std::string& _message) {
                                   status = _status;
                                   message = _message;
                               });
        // The store's part runs on every turn of the pump, because the provider's request need not
        // be waiting on the first one. Passing an empty function leaves the answer to the store
        // itself, and the default answers by hand.
        EXPECT_TRUE(pump([&] {
            if (_answer)
                _answer();
            else
                m_store->AnswerProductsRequests();
            return status.has_value();
        }));
        return status;
    }

    // A purchase of the catalog product as the payment queue would make it.
    std::shared_ptr<PaymentTransaction> transaction(const std::string& _productId)
    {
        for (const Product& product : m_provider->getCatalog()) {
            if (product.getProductId() == _productId)
                return std::make_shared<PaymentTransaction>(nullptr, StorePaymentProvider::name(), product);
        }
        // For an id outside the provider's catalog a product is made up, for example "more_gold"
        // with the store id "kelvane.more_gold". This lets a test try to buy what the provider
        // doesn't offer.
        return std::make_shared<PaymentTransaction>(nullptr, StorePaymentProvider::name(),
                                                    catalogProduct(_productId, "kelvane." + _productId));
    }

    // Runs what the store's reports queued for the host's thread.
    static void deliver() { advance(0.0f); }

    const std::vector<PurchaseResult>& results() const { return m_listener->results; }

    std::vector<std::map<std::string, std::string>> eventsNamed(const std::string& _name)
    {
        std::vector<std::map<std::string, std::string>> found;
        for (const lang::analytics::Event& event : events()) {
            if (event.name == _name)
                found.push_back(event.parameters);
        }
        return found;
    }

    // Members are destroyed in reverse order, so the folder declared first outlasts the store that
    // keeps its files there.
    TempFolder m_folder;
    std::unique_ptr<Store> m_store;
    std::shared_ptr<FixedCatalog> m_catalog;
    std::shared_ptr<StorePaymentProvider> m_provider;
    std::shared_ptr<RecordingProviderListener> m_listener = std::make_shared<RecordingProviderListener>();
    // The last initialisation's outcome.
    std::optional<PaymentProvider::PaymentProviderStatus> status;
    std::string message;
};

TEST_F(StorePaymentProviderTest, TheStoresNamesAndPricesAreMergedAndUnknownProductsRejected)
{
    const struct {
        const char* locale;
        const char* localizedPrice;
        const char* unformattedPrice;
        const char* currency;
        const char* country;
    } cases[] = {
        {"en_US", "$0.99", "0.99", "USD", "US"},
        {"de_DE", "1,09 €", "1.09", "EUR", "DE"},
        {"eo", "0.95", "0.95", "", ""},
    };
    for (const auto& c : cases) {
        Kelvane::Store::Settings settings;
        settings.locale = c.locale;
        openStore(settings);
        // "kelvane.gone" isn't among the store's products. It is dropped from the catalog and
        // reported as not found, while gold goes through, and one unknown product doesn't stop the
        // provider from becoming ready.
        EXPECT_EQ(initialise({catalogProduct("gone", "kelvane.gone"), catalogProduct("gold", "kelvane.gold")}),
                  PaymentProvider::PROVIDER_READY)
            << c.locale;
        ASSERT_EQ(m_provider->getCatalog().size(), 1u) << c.locale;
        const Product& gold = m_provider->getCatalog()[0];
        EXPECT_EQ(gold.getProductId(), "gold");
        EXPECT_EQ(gold.getStoreProductName(), "Pouch of Gold");
        EXPECT_EQ(gold.getStoreProductDescription(), "100 gold");
        EXPECT_EQ(gold.getLocalizedPrice(), c.localizedPrice);
        // The unformatted price keeps a decimal point in every locale, so "1,09 €" comes with
        // "1.09". For "eo", a language without a country, currency and country stay empty and the
        // price has no symbol.
        EXPECT_EQ(gold.getUnformattedPrice(), c.unformattedPrice);
        EXPECT_EQ(gold.getCurrencyCode(), c.currency);
        EXPECT_EQ(gold.getCountryCode(), c.country);
        ASSERT_EQ(m_catalog->updates.size(), 1u);
        EXPECT_EQ(m_catalog->updates[0].notFound, std::vector<std::string>{"kelvane.gone"});
    }
    // One rejection for each of the three locales.
    EXPECT_EQ(logged("Product identifiers rejected by Apple : (kelvane.gone)").size(), 3u);
}

TEST_F(StorePaymentProviderTest, AnswersWithoutUsableProducts)
{
    openStore();
    const FixedCatalog::ProductList catalog = {catalogProduct("gold", "kelvane.gold"),
                                               catalogProduct("unlock", "kelvane.unlock", false)};

    // The store is unavailable: the provider fails and stays initialising.
    EXPECT_EQ(initialise(catalog, nullptr, [&] { m_store->FailProductsRequests("offline"); }),
              PaymentProvider::PROVIDER_FAILED);
    EXPECT_EQ(message, "No products received from StoreKit");
    EXPECT_EQ(logged("In-App Store unavailable : offline").size(), 1u);

    // A product whose price is no number: nothing of the answer reaches the catalog.
    TempFolder::writeFile(m_folder / "products.json", R"({"products": [
        {"id": "kelvane.gold", "title": "Gold", "prices": {"en_US": "0.99"}},
        {"id": "kelvane.unlock", "title": "Unlock", "prices": {"en_US": "free"}}]})");
    // The store is still the one opened above. The new file takes effect because the store reads
    // it when it answers, not just when it opens.
    EXPECT_EQ(initialise(catalog), PaymentProvider::PROVIDER_FAILED);
    EXPECT_EQ(message, "Received a corrupt or incomplete product from StoreKit");
    // The gold price "0.99" is valid, but its neighbour's "free" spoils the answer as a whole. The
    // catalog keeps its two products as they were before, without a store price.
    ASSERT_EQ(m_provider->getCatalog().size(), 2u);
    EXPECT_EQ(m_provider->getCatalog()[0].getLocalizedPrice(), "");

    // No product at all: an empty catalog, every product rejected, and still ready.
    TempFolder::writeFile(m_folder / "products.json", R"({"products": []})");
    // An answer that holds no products counts as an answer, unlike the error above, so the
    // provider is ready although nothing can be bought.
    EXPECT_EQ(initialise(catalog), PaymentProvider::PROVIDER_READY);
    EXPECT_TRUE(m_provider->getCatalog().empty());
    EXPECT_EQ(m_catalog->updates.back().notFound, (std::vector<std::string>{"kelvane.gold", "kelvane.unlock"}));
}

TEST_F(StorePaymentProviderTest, APurchaseIsPlacedUnderTheAccountHashReportedWithItsReceiptAndFinishedById)
{
    Store& store = openStore();
    const std::shared_ptr<zcs::Session> player = session();
    // The session is passed so that payments can be placed under the player's account hash, which
    // is checked below.
    ASSERT_EQ(initialise({catalogProduct("gold", "kelvane.gold")}, player), PaymentProvider::PROVIDER_READY);
    EXPECT_TRUE(m_provider->canMakePayments());
    store.SetCanMakePayments(false);
    // The question is put to the store each time, so a change after initialisation shows at once.
    EXPECT_FALSE(m_provider->canMakePayments());

    const auto purchase = transaction("gold");
    // The id is empty because the store assigns one only later. The outcome's transaction id is
    // the first place where the test sees it.
    EXPECT_EQ(m_provider->startPurchase(*purchase), "");
    ASSERT_EQ(store.GetTransactions().size(), 1u);
    EXPECT_EQ(store.GetTransactions()[0].payment.productIdentifier, "kelvane.gold");
    EXPECT_EQ(store.GetTransactions()[0].payment.applicationUsername, storeAccountHash(player->getPlayerId()));
    // Completing only changes the store's side. The report waits in the event queue until
    // deliver() runs it.
    ASSERT_TRUE(store.CompletePurchase(TransactionState::Purchased));
    EXPECT_TRUE(results().empty()) << "reports reach the provider on the host's thread";
    deliver();

    ASSERT_EQ(results().size(), 1u);
    const PurchaseResult& result = results()[0];
    EXPECT_EQ(result.getStatus(), PURCHASE_SUCCEEDED);
    EXPECT_EQ(result.getProduct().getProductId(), "gold");
    const std::string storeId = store.GetTransactions()[0].identifier;
    EXPECT_EQ(result.getTransactionId(), storeId);
    ASSERT_EQ(result.getData().size(), 2u);
    EXPECT_EQ(result.getData().at("product_id"), "kelvane.gold");
    // The receipt is the store's whole receipt file in standard base64. Decoding it must therefore
    // give back exactly the bytes on disk.
    const std::string& receipt = result.getData().at("receipt-data");
    EXPECT_EQ(receipt.find_first_of("\n-_"), std::string::npos) << "standard base64 in one line";
    EXPECT_EQ(fromBase64(receipt), TempFolder::readFile(store.GetReceiptPath()));
    const auto flows = eventsNamed("wallet_purchase_flow");
    ASSERT_EQ(flows.size(), 1u);
    EXPECT_EQ(flows[0], (std::map<std::string, std::string>{{"action", "itunes_start_purchase_verification"},
                                                            {"product_id", "kelvane.gold"},
                                                            {"transaction_id", storeId},
                                                            {"purchase_state", "PURCHASE_SUCCEEDED"}}));

    // No payment queue is at work here, so the test fills in by itself what finishPurchase relies
    // on: the store's id, by which the transaction is looked up, and the final status.
    purchase->setPurchaseId(storeId);
    purchase->setStatus(PURCHASE_SUCCEEDED);
    m_provider->finishPurchase(*purchase);
    EXPECT_TRUE(store.GetTransactions().empty());
    EXPECT_EQ(eventsNamed("wallet_purchase_flow").back().at("action"), "itunes_finish_transaction");
    // Puts another purchase into the store before the old id is finished a second time. The lookup
    // must fail with a log entry and not finish whichever transaction happens to be there.
    store.AddPayment({"kelvane.gold", ""});
    m_provider->finishPurchase(*purchase);
    EXPECT_EQ(logged("finishTransaction: unknown transaction: " + storeId).size(), 1u);
    EXPECT_EQ(store.GetTransactions().size(), 1u) << "an unknown id changes nothing";

    // A product the store did not return fails at once, without a payment.
    const auto unsold = transaction("more_gold");
    EXPECT_EQ(m_provider->startPurchase(*unsold), "");
    // The second result is there without a call to deliver(): this failure is reported from within
    // startPurchase.
    ASSERT_EQ(results().size(), 2u);
    EXPECT_EQ(results()[1].getStatus(), PURCHASE_FAILED);
    EXPECT_EQ(store.GetTransactions().size(), 1u);
}

TEST_F(StorePaymentProviderTest, AFailedTransactionIsCancelledOnlyForTheCancelledPaymentCode)
{
    Store& store = openStore();
    ASSERT_EQ(initialise({catalogProduct("gold", "kelvane.gold")}), PaymentProvider::PROVIDER_READY);
    // Only the one code means that the player backed out. The others are failures, including 42,
    // which has no name in the table and is logged as "ErrorOther".
    const struct {
        int code;
        PurchaseStatus status;
        const char* text;
    } cases[] = {
        {Kelvane::Store::kErrorPaymentCancelled, PURCHASE_CANCELED, "ErrorPaymentCancelled"},
        {Kelvane::Store::kErrorUnknown, PURCHASE_FAILED, "ErrorUnknown"},
        {5, PURCHASE_FAILED, "ErrorStoreProductNotAvailable"},
        {42, PURCHASE_FAILED, "ErrorOther"},
    };
    for (const auto& c : cases) {
        m_listener->results.clear();
        m_provider->startPurchase(*transaction("gold"));
        ASSERT_TRUE(store.CompletePurchase(TransactionState::Failed, c.code));
        deliver();
        ASSERT_EQ(results().size(), 1u) << c.code;
        EXPECT_EQ(results()[0].getStatus(), c.status) << c.code;
        // A failed purchase carries no receipt data, so there is nothing that could be sent for
        // validation.
        EXPECT_TRUE(results()[0].getData().empty());
        EXPECT_EQ(logged(std::string("with error code: '") + c.text + "'").size(), 1u) << c.code;
    }
}

TEST_F(StorePaymentProviderTest, AnAskToBuyUpdateIsDroppedWhileTheCatalogLoadsAndPendingAfter)
{
    Store& store = openStore();
    ASSERT_EQ(initialise({catalogProduct("gold", "kelvane.gold")}), PaymentProvider::PROVIDER_READY);

    // Loading again: the store's answer waits while an ask-to-buy update arrives.
    m_provider->initializeProvider();
    // Placed directly in the store and not through the provider, so the provider has no purchase
    // of its own that the update could belong to.
    store.AddPayment({"kelvane.gold", ""});
    ASSERT_TRUE(store.CompletePurchase(TransactionState::Deferred));
    deliver();
    // While the catalog is loading the pending report is dropped and not kept for later: it
    // doesn't turn up after the answer below either.
    EXPECT_TRUE(results().empty());
    store.AnswerProductsRequests();
    deliver();
    // The first payment has to be settled, so that the purchase started next is the one the store
    // defers. Its decline is heard as a cancelled purchase, because the catalog is loaded by now.
    ASSERT_TRUE(store.Decline("kelvane.gold"));
    deliver();

    const auto purchase = transaction("gold");
    m_provider->startPurchase(*purchase);
    ASSERT_TRUE(store.CompletePurchase(TransactionState::Deferred));
    deliver();
    ASSERT_EQ(results().size(), 2u) << "the decline, then the ask-to-buy";
    EXPECT_EQ(results()[0].getStatus(), PURCHASE_CANCELED);
    const PurchaseResult pending = results()[1];
    EXPECT_EQ(pending.getStatus(), PURCHASE_PENDING);
    EXPECT_TRUE(pending.getData().empty());
    EXPECT_FALSE(pending.getTransactionId().empty());
    // The provider writes the store's id into the transaction that was passed to startPurchase.
    // The test keeps that transaction in a variable to be able to read the id back.
    EXPECT_EQ(purchase->getPurchaseId(), pending.getTransactionId()) << "the current purchase learns its store id";
    EXPECT_EQ(eventsNamed("fs_purchase_approval_sent"),
              (std::vector<std::map<std::string, std::string>>{{{"product_id", "kelvane.gold"}}}));

    // Approved later: a purchase like any other.
    ASSERT_TRUE(store.Approve("kelvane.gold"));
    deliver();
    ASSERT_EQ(results().size(), 3u);
    EXPECT_EQ(results()[2].getStatus(), PURCHASE_SUCCEEDED);
    // The approval arrives under the id already reported as pending, which is how both reports can
    // be matched to one purchase.
    EXPECT_EQ(results()[2].getTransactionId(), pending.getTransactionId());
}

TEST_F(StorePaymentProviderTest, ARestoreReportsEachOriginalOnceAndFinishesItsRepeats)
{
    Store& store = openStore();
    // Two restorable purchases of one original transaction.
    TempFolder::writeFile(store.GetReceiptPath(), R"({"purchases": [
        {"transactionId": "1000000001", "productId": "kelvane.unlock"},
        {"transactionId": "1000000001", "productId": "kelvane.unlock"}]})");
    ASSERT_EQ(initialise({catalogProduct("unlock", "kelvane.unlock", false)}), PaymentProvider::PROVIDER_READY);
    // One list of ids is kept for each successful restore, so the number of lists also tells how
    // often the success callback ran.
    std::vector<std::vector<std::string>> restored;
    int failures = 0;
    const auto restore = [&] {
        m_provider->restore([&](const std::vector<std::string>& _ids) { restored.push_back(_ids); },
                            [&] { ++failures; });
    };

    restore();
    ASSERT_TRUE(store.CompleteRestore());
    ASSERT_TRUE(pump([&] { return restored.size() == 1; }));
    // The file gives the store two purchases to restore, but both name the same original. Only the
    // first is reported; the second is finished straight away so that it doesn't stay in the
    // store's queue.
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(results()[0].getStatus(), PURCHASE_RESTORED);
    EXPECT_EQ(results()[0].getData().at("product_id"), "kelvane.unlock");
    ASSERT_EQ(store.GetTransactions().size(), 1u) << "the repeat was finished at once";
    const std::string first = store.GetTransactions()[0].identifier;
    EXPECT_EQ(results()[0].getTransactionId(), first);
    // The ids handed to the callback are those of the store's restored transactions, not the
    // original id written in the receipt file.
    EXPECT_EQ(restored[0], std::vector<std::string>{first});

    // A failure keeps what was restored meanwhile; the next restore starts empty.
    restore();
    // Reports the unfinished transaction again while the second restore is running, so that the
    // restore has gathered something by the time it fails.
    store.ReplayQueue();
    ASSERT_TRUE(store.FailRestore("no network"));
    ASSERT_TRUE(pump([&] { return failures == 1; }));
    EXPECT_EQ(logged("Failed to restore completed transactions: 'no network'").size(), 1u);
    restore();
    // The failure was already passed on, but the ids gathered for it are still held. The third
    // restore notices them, logs this and begins with an empty list.
    EXPECT_EQ(logged("previous restore request is not finished yet.").size(), 1u);
    ASSERT_TRUE(store.CompleteRestore());
    ASSERT_TRUE(pump([&] { return restored.size() == 2; }));
    // Again one id for two purchases of the same original. It differs from the first one because
    // each restore gives the transactions new ids, and nothing is carried over from the failed
    // attempt.
    ASSERT_EQ(restored[1].size(), 1u);
    EXPECT_NE(restored[1][0], first);
}

TEST_F(StorePaymentProviderTest, StoreInitiatedPurchasesWaitForThePaymentServiceAndItsAnswer)
{
    Store& store = openStore();
    // The provider is ready now, but the payment service isn't: its initialised event has not been
    // sent yet, and purchases begun in the store wait for it.
    ASSERT_EQ(initialise({catalogProduct("gold", "kelvane.gold"), catalogProduct("unlock", "kelvane.unlock", false)}),
              PaymentProvider::PROVIDER_READY);

    // Before the payment service is ready: answered no, placed after its event.
    ASSERT_TRUE(store.StartStorePurchase("kelvane.gold"));
    EXPECT_TRUE(store.GetTransactions().empty());
    // Stands for the payment service's own event. The provider then places the purchase it held
    // back, so the store goes from none to one transaction.
    lang::event::EventProcessor::getDefault().enqueue(0, 0.0f, paymentInitializedEvent);
    deliver();
    ASSERT_EQ(store.GetTransactions().size(), 1u);
    EXPECT_EQ(store.GetTransactions()[0].payment.productIdentifier, "kelvane.gold");

    // Ready and without a handler: the store places it itself.
    ASSERT_TRUE(store.StartStorePurchase("kelvane.unlock"));
    // No deliver() is needed: the provider answers yes and the store places the payment within the
    // call.
    EXPECT_EQ(store.GetTransactions().size(), 2u);

    // A product outside the catalog fails under a placeholder.
    ASSERT_TRUE(store.StartStorePurchase("kelvane.more_gold"));
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(results()[0].getStatus(), static_cast<PurchaseStatus>(8));
    // The placeholder keeps the store id, so a listener can still tell which product was asked
    // for. Nothing is placed, and the store stays at two transactions.
    EXPECT_EQ(results()[0].getProduct().getProductId(), "unknown");
    EXPECT_EQ(results()[0].getProduct().getStoreProductId(), "kelvane.more_gold");
    EXPECT_EQ(store.GetTransactions().size(), 2u);

    // With a handler the application answers, once per purchase.
    std::vector<std::pair<std::string, std::string>> asked;
    // The text passed along with the product identifies the waiting purchase, and the application
    // has to give it back with its answer.
    m_provider->setExternalPurchaseHandler(
        [&](const Product& _product, const std::string& _uuid) { asked.emplace_back(_product.getProductId(), _uuid); });
    ASSERT_TRUE(store.StartStorePurchase("kelvane.gold"));
    ASSERT_TRUE(store.StartStorePurchase("kelvane.unlock"));
    ASSERT_TRUE(pump([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked[0].first, "gold");
    EXPECT_EQ(asked[1].first, "unlock");
    // The first answer declines and uses up the id. The second answer for the same id finds
    // nothing waiting, so its yes doesn't place a payment.
    m_provider->completeExternalPurchase(asked[0].second, false);
    m_provider->completeExternalPurchase(asked[0].second, true);
    EXPECT_EQ(store.GetTransactions().size(), 2u) << "declined, then unknown";
    m_provider->completeExternalPurchase(asked[1].second, true);
    ASSERT_EQ(store.GetTransactions().size(), 3u);
    EXPECT_EQ(store.GetTransactions()[2].payment.productIdentifier, "kelvane.unlock");
}

TEST_F(StorePaymentProviderTest, APurchaseWithoutAReadableReceiptFails)
{
    Store& store = openStore();
    ASSERT_EQ(initialise({catalogProduct("gold", "kelvane.gold")}), PaymentProvider::PROVIDER_READY);
    // The second file holds 1,048,577 bytes, one more than 1 MiB. Both cases are spoiled after the
    // store has completed the purchase, because completing it writes the receipt.
    const struct {
        const char* label;
        std::function<void()> spoil;
        const char* reason;
    } cases[] = {
        {"missing", [&] { std::filesystem::remove(store.GetReceiptPath()); }, "is missing"},
        {"too large", [&] { TempFolder::writeFile(store.GetReceiptPath(), std::string((1 << 20) + 1, ' ')); },
         "is too large"},
    };
    for (const auto& c : cases) {
        m_listener->results.clear();
        m_provider->startPurchase(*transaction("gold"));
        ASSERT_TRUE(store.CompletePurchase(TransactionState::Purchased));
        // The order matters: the receipt is read when the report is delivered, so the change must
        // come after CompletePurchase and before deliver().
        c.spoil();
        deliver();
        ASSERT_EQ(results().size(), 1u) << c.label;
        EXPECT_EQ(results()[0].getStatus(), PURCHASE_FAILED) << c.label;
        EXPECT_TRUE(results()[0].getData().empty()) << c.label;
        EXPECT_EQ(logged(std::string("No local receipt: ") + store.GetReceiptPath() + " " + c.reason).size(), 1u);
    }
}

TEST_F(StorePaymentProviderTest, AProviderGoneWhileTheStoreReportsIsNotUsed)
{
    // The store answers and approves on its own thread.
    Kelvane::Store::Settings settings;
    // With a delay set, the store answers and approves by itself on another thread. For this
    // reason the initialisation below passes an empty answer.
    settings.approveDelay = std::chrono::milliseconds(1);
    Store& store = openStore(settings);
    ASSERT_EQ(initialise({catalogProduct("gold", "kelvane.gold")}, nullptr, [] {}), PaymentProvider::PROVIDER_READY);
    m_provider->startPurchase(*transaction("gold"));
    m_provider.reset();
    // Waits on the store's own state, as no provider is left to report the approval.
    ASSERT_TRUE(pump([&] {
        const auto transactions = store.GetTransactions();
        return !transactions.empty() && transactions[0].state == TransactionState::Purchased;
    }));
    deliver();
    EXPECT_TRUE(results().empty());
    // A paid transaction that no provider has seen must stay unfinished, or the purchase would be
    // lost.
    EXPECT_EQ(store.GetTransactions().size(), 1u) << "left for the next provider";

    // Gone before the products answer: the request is cancelled or its answer dropped.
    m_catalog = std::make_shared<FixedCatalog>(service(), FixedCatalog::ProductList{catalogProduct("gold", "kelvane.gold")});
    for (int i = 0; i < 20; ++i) {
        auto provider = std::make_shared<StorePaymentProvider>(m_catalog, store);
        provider->initialize(sharedService(), nullptr, [](PaymentProvider::PaymentProviderStatus, const std::string&) {});
        deliver();
        // The pause runs through 0, 500, 1000 and 1500 microseconds, five times each, so that the
        // provider goes before, during and after the store's answer. There is no outcome to
        // compare; the point is that a late answer finds its provider gone without touching it.
        std::this_thread::sleep_for(std::chrono::microseconds(500 * (i % 4)));
        provider.reset();
    }
    // Gives late answers time to arrive after the last provider has gone.
    pumpFor(std::chrono::milliseconds(50));
}

// Whole purchases through the payment service: the game's products in the store, the
// backend's catalog, broker and wallet.
class StorePurchaseRoadTest : public PaymentFixture {
protected:
    void TearDown() override
    {
        // The store goes before the base class tears down and before the folder with its files is
        // removed.
        closeStore();
        PaymentFixture::TearDown();
    }

    // A store over the game's products keeping its files in the test's folder, as at a start.
    Store& openStore(Kelvane::Store::Settings _settings = {})
    {
        // Closes the previous store as the end of a run would. The folder stays the same, so the
        // new store finds the transactions the old one left unfinished.
        closeStore();
        _settings.dataFolder = m_folder.path();
        // The broker checks receipt signatures with the same key, so purchases made in this store
        // can be accepted.
        _settings.receiptKey = testsupport::LocalBackendServer::kStoreKey;
        m_store = std::make_unique<Store>(_settings);
        Store::SetShared(m_store.get());
        startStoreObserver();
        return *m_store;
    }
    void closeStore()
    {
        // Cleared before the reset, so that the shared pointer never names a destroyed store.
        Store::SetShared(nullptr);
        m_store.reset();
    }

    // A payment service of the default provider, initialised; the store answers with _answer.
    std::unique_ptr<zcs::Payment> startPayment(const std::function<void()>& _answer)
    {
        auto service = std::make_unique<zcs::Payment>(session(), zcs::Payment::SERVER_CATALOG, kBundle, "", true);
        Outcome outcome;
        EXPECT_EQ(service->initialize(outcome.onValue(), outcome.onError(), recordUpdates()), zcs::Payment::SUCCESS);
        // As above, the store's part is repeated on every turn until the service reports success
        // or an error. A store that answers by itself gets an empty function.
        EXPECT_TRUE(pump([&] {
            _answer();
            return outcome.done();
        }));
        EXPECT_EQ(outcome.value, "iOSStore") << outcome.message;
        return service;
    }

    std::vector<zcs::Payment::Voucher> walletOf(zcs::Payment& _service)
    {
        Outcome fetched;
        // The fetch comes first because getVouchers returns what the last fetch brought. The
        // result then shows the backend's wallet at this moment.
        EXPECT_EQ(_service.fetchWallet(fetched.onValue(), fetched.onError()), zcs::Payment::SUCCESS);
        EXPECT_TRUE(pump([&] { return fetched.done(); }));
        return _service.getVouchers();
    }

    TempFolder m_folder;
    std::unique_ptr<Store> m_store;
};

TEST_F(StorePurchaseRoadTest, AGoldPackBoughtInTheStoreReachesTheWalletThroughTheBroker)
{
    // Headless: the store answers and approves by itself.
    Kelvane::Store::Settings settings;
    settings.approveDelay = std::chrono::milliseconds(5);
    Store& store = openStore(settings);
    const std::unique_ptr<zcs::Payment> service = startPayment([] {});
    // Equality of the whole value also fails when a flag is set that doesn't belong there.
    EXPECT_EQ(service->getFlags(), zcs::Payment::FLAG_CLOUD_VALIDATION | zcs::Payment::FLAG_SERVER_CATALOG |
                                       zcs::Payment::FLAG_RESTORE_SUPPORTED | zcs::Payment::FLAG_RESTORE_ON_REQUEST);
    EXPECT_TRUE(service->isEnabled());
    const Product& gold = product(*service, "gold_pack_1");
    EXPECT_EQ(gold.getLocalizedPrice(), "$0.99");

    std::optional<zcs::Payment::Info> bought;
    std::optional<zcs::Payment::ErrorCode> error;
    std::string transactionId;
    // The call fills transactionId before it returns. The outcome that comes later must carry the
    // same id, which is how the caller matches the two.
    ASSERT_EQ(service->purchaseProduct(
                  gold, [&](const zcs::Payment::Info& _info) { bought = _info; },
                  [&](zcs::Payment::ErrorCode _code, const zcs::Payment::Info&) { error = _code; }, transactionId),
              zcs::Payment::SUCCESS);
    // Either callback ends the wait, so an error shows up at once with its code and not as a
    // timeout.
    ASSERT_TRUE(pump([&] { return bought || error; }));
    ASSERT_TRUE(bought) << "error " << *error;
    EXPECT_EQ(bought->getStatus(), PURCHASE_SUCCEEDED);
    EXPECT_EQ(bought->getTransactionId(), transactionId);
    ASSERT_FALSE(bought->getVoucherId().empty());
    // The store's transaction is finished only once the purchase has been validated, so an empty
    // queue here means that the whole way was completed.
    EXPECT_TRUE(store.GetTransactions().empty()) << "finished in the store";

    const std::vector<zcs::Payment::Voucher> vouchers = walletOf(*service);
    ASSERT_EQ(vouchers.size(), 1u);
    EXPECT_EQ(vouchers[0].getId(), bought->getVoucherId());
    EXPECT_EQ(vouchers[0].getProductId(), "gold_pack_1");
    Outcome consumed;
    // Consuming the voucher is the last step: the reply names the voucher, and a fresh fetch must
    // find the wallet empty.
    ASSERT_EQ(service->consumeVoucher(vouchers[0], consumed.onValue(), consumed.onError()), zcs::Payment::SUCCESS);
    ASSERT_TRUE(pump([&] { return consumed.done(); }));
    EXPECT_EQ(consumed.value, vouchers[0].getId()) << consumed.message;
    EXPECT_TRUE(walletOf(*service).empty());
}

TEST_F(StorePurchaseRoadTest, APurchaseOfAKilledRunIsDeliveredAtTheNextStartAndFinishedOnce)
{
    {
        Store& store = openStore();
        std::unique_ptr<zcs::Payment> service = startPayment([&] { store.AnswerProductsRequests(); });
        std::string transactionId;
        ASSERT_EQ(service->purchaseProduct(
                      product(*service, "gold_pack_1"), [](const zcs::Payment::Info&) {},
                      [](zcs::Payment::ErrorCode, const zcs::Payment::Info&) {}, transactionId),
                  zcs::Payment::SUCCESS);
        // The store has now taken the payment, but its report is still waiting in the event queue.
        // Nothing delivers it before the service goes.
        ASSERT_TRUE(store.CompletePurchase(TransactionState::Purchased));
        // Killed before the store's report was heard.
        service.reset();
        // Runs the waiting report with nobody left to hear it. The transaction must therefore stay
        // unfinished in the store's files.
        advance(0.0f);
    }
    // Drops whatever the first run recorded, so that the count below covers the second run alone.
    updates.clear();

    Store& store = openStore();
    // The new store reads the same folder and finds the transaction of the run that ended early.
    ASSERT_EQ(store.GetTransactions().size(), 1u);
    const std::unique_ptr<zcs::Payment> service = startPayment([&] { store.AnswerProductsRequests(); });
    // In this run no purchase call is waiting, so the outcome arrives through the update callback.
    // Both conditions are awaited: the update for the player and the finished transaction in the
    // store.
    ASSERT_TRUE(pump([&] { return store.GetTransactions().empty() && !updates.empty(); }));
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].getStatus(), PURCHASE_SUCCEEDED);
    EXPECT_EQ(updates[0].getProductId(), "gold_pack_1");
    const std::vector<zcs::Payment::Voucher> vouchers = walletOf(*service);
    // Exactly one voucher shows that the repeated delivery was credited once.
    ASSERT_EQ(vouchers.size(), 1u);
    EXPECT_EQ(vouchers[0].getId(), updates[0].getVoucherId());

    // One more store over the same folder finds nothing, so the finish was written to disk and not
    // just held in memory.
    EXPECT_TRUE(openStore().GetTransactions().empty()) << "finished for good";
}

} // namespace
