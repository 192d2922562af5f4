/*
 * Checks the in-app store from both sides: a test plays the game by placing payments and requests,
 * then plays the store by completing or failing them, and compares the recorded calls, the queue
 * and the receipt text. Without an approval delay or dialogs, nothing moves on until the test
 * calls a store-side operation, and reports arrive on the calling thread, so the plain recorders
 * need no lock. One test instead lets the store's own thread work and waits on a locked observer,
 * and another answers dialogs while draining the main run loop. Fixture tests keep their files in
 * a folder made anew for each test, so a second Store on the same settings acts as the next start
 * of the game.
 */
#include "platform/services/RunLoop.h"
#include "platform/store/PurchaseConfirmation.h"
#include "platform/store/Store.h"
#include "platform/store/ReceiptSignature.h"
#include "platform/ui/AlertView.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <unistd.h>

using namespace Kelvane::Store;
namespace fs = std::filesystem;

namespace {

// The entries differ where the reader has a rule: gold leaves out "consumable", which must then
// read as true, and noads has no de_DE price, so the same text yields two products in en_US and
// one in de_DE.
const char* const kProducts = R"({"products": [
    {"id": "gold", "title": "Gold", "description": "100 gold", "prices": {"en_US": "0.99", "de_DE": "1.09"}},
    {"id": "noads", "title": "No ads", "description": "Forever", "consumable": false, "prices": {"en_US": "2.99"}}
]})";

// Keeps every call the store makes.
struct RecordingObserver : TransactionObserver {
    // One entry per call, so updates.size() counts reports while updates[n].size() counts the
    // transactions inside one report. Tests rely on both, for example to tell one replay of the
    // queue from several single reports.
    void UpdatedTransactions(const std::vector<Transaction>& _transactions) override { updates.push_back(_transactions); }
    bool ShouldAddStorePayment(const Product& _product) override
    {
        // Noted before the answer, so a refused store purchase still shows that the observer was
        // asked.
        storePurchases.push_back(_product.identifier);
        return allowStorePurchase;
    }
    void RestoreCompletedTransactionsFinished() override { ++restoresFinished; }
    void RestoreCompletedTransactionsFailed(const std::string& _error) override { restoreErrors.push_back(_error); }

    std::vector<std::vector<Transaction>> updates;
    std::vector<std::string> storePurchases;
    bool allowStorePurchase = false;
    int restoresFinished = 0;
    std::vector<std::string> restoreErrors;
};

// Takes no lock, so it may be read only when no answer can be under way: after a store-side call
// on the same thread, or after the request's cancel has returned. A second answer replaces the
// products but still raises the count, which is how a double answer shows.
struct RecordingDelegate : ProductsRequestDelegate {
    void DidReceiveResponse(const std::vector<Product>& _products, const std::vector<std::string>& _invalid) override
    {
        ++answers;
        products = _products;
        invalid = _invalid;
    }
    void DidFail(const std::string& _error) override { errors.push_back(_error); }

    int answers = 0;
    std::vector<Product> products;
    std::vector<std::string> invalid;
    std::vector<std::string> errors;
};

// Gives each test its own products file and data folder. Tests change m_settings before they build
// a Store, because the store keeps its own constant settings from construction on.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time apart. Tests within one
        // process share the path, so the folder is removed first in case an earlier run left
        // files, such as a queue that a new Store would load.
        m_folder = fs::temp_directory_path() / ("store_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_settings.productsFile = (m_folder / "products.json").string();
        m_settings.dataFolder = m_folder.string();
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a store can read it. The other tests write their files the same way.
        std::ofstream(m_settings.productsFile) << kProducts;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    static std::string ReadFile(const std::string& _path)
    {
        // A file that cannot be opened gives empty text, not an error, so a check that something
        // is absent also passes when there is no file.
        std::ifstream in(_path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Buys a product through the queue and returns its transaction identifier.
    static std::string Buy(Store& _store, const std::string& _product)
    {
        // CompletePurchase moves the oldest purchasing transaction, so no other may be waiting
        // here, or that one would be completed and the identifier read from the back would still
        // be empty. The store must also have no approval delay, as its own thread could complete
        // the payment first.
        _store.AddPayment(Payment { _product, "user" });
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot be used in a function that returns a string. The empty check below keeps back()
        // valid after such a failure.
        EXPECT_TRUE(_store.CompletePurchase(TransactionState::Purchased));
        const std::vector<Transaction> queue = _store.GetTransactions();
        return queue.empty() ? std::string() : queue.back().identifier;
    }

    fs::path m_folder;
    Settings m_settings;
};

TEST(StoreProducts, ReadsOneLocaleAndRefusesOtherShapes)
{
    std::string error;
    const auto german = ReadProducts(kProducts, "de_DE", error);
    ASSERT_TRUE(german);
    ASSERT_EQ(german->size(), 1u);
    EXPECT_EQ((*german)[0].price, "1.09");
    EXPECT_EQ((*german)[0].priceLocale, "de_DE");
    const auto american = ReadProducts(kProducts, "en_US", error);
    ASSERT_TRUE(american);
    ASSERT_EQ(american->size(), 2u);
    EXPECT_TRUE((*american)[0].consumable);
    EXPECT_FALSE((*american)[1].consumable);
    EXPECT_EQ((*american)[1].localizedTitle, "No ads");

    // In turn: empty text, a root that is not an object, products that are not an array, an entry
    // that is not an object, and an entry without an id. A single bad entry refuses the whole
    // text, whereas a missing price only leaves that product out.
    for (const char* text : { "", "[]", R"({"products": {}})", R"({"products": [3]})",
             R"({"products": [{"title": "no id", "prices": {"en_US": "1"}}]})" }) {
        // Cleared each time, so a reason left by the previous text cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(ReadProducts(text, "en_US", error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(StoreProducts, DefaultFileSellsEveryStoreProductOfTheBackendCatalogInBothLocales)
{
    // The catalog's path comes from a macro that the build must define. The comparison runs one
    // way: each catalog entry with a provider id must be sold with a price in both locales, but a
    // product that only the store's file has is not reported.
    std::ifstream in(KELVANE_BACKEND_CATALOG);
    Json::Value catalog;
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &catalog, nullptr));
    std::ifstream file(DefaultProductsFile());
    std::ostringstream text;
    text << file.rdbuf();
    for (const char* locale : { "en_US", "de_DE" }) {
        std::string error;
        const auto products = ReadProducts(text.str(), locale, error);
        ASSERT_TRUE(products) << error;
        for (const Json::Value& entry : catalog["products"]) {
            const std::string identifier = entry["providerProductId"].asString();
            // JsonCpp reads a missing member as null and null as an empty string, so entries
            // without a provider id are skipped here.
            if (identifier.empty())
                continue;
            EXPECT_TRUE(std::any_of(products->begin(), products->end(),
                [&](const Product& _product) { return _product.identifier == identifier && !_product.price.empty(); }))
                << identifier << " " << locale;
        }
    }
}

TEST_F(StoreTest, ProductsRequestAnswersKnownAndInvalidIdentifiersOnce)
{
    Store store(m_settings);
    RecordingDelegate answered, cancelled;
    store.StartProductsRequest({ "gold", "missing" }, &answered);
    // The inner call returns the request number that the outer one cancels. No approval delay is
    // set, so nothing can answer between the two and the count must stay 0.
    store.CancelProductsRequest(store.StartProductsRequest({ "gold" }, &cancelled));
    store.AnswerProductsRequests();
    // The second call finds no started request, since the first one used it up; a request left in
    // the map would raise the count to 2.
    store.AnswerProductsRequests();
    EXPECT_EQ(answered.answers, 1);
    ASSERT_EQ(answered.products.size(), 1u);
    EXPECT_EQ(answered.products[0].identifier, "gold");
    EXPECT_EQ(answered.invalid, std::vector<std::string> { "missing" });
    EXPECT_EQ(cancelled.answers, 0);

    // The store already exists and has answered from the old file, so this failure shows that the
    // products are read again for later requests. The unreadable file must reach DidFail and not
    // come back as a list of invalid identifiers.
    std::ofstream(m_settings.productsFile) << "{ not json";
    RecordingDelegate failed;
    store.StartProductsRequest({ "gold" }, &failed);
    store.AnswerProductsRequests();
    EXPECT_EQ(failed.answers, 0);
    EXPECT_EQ(failed.errors.size(), 1u);
}

TEST_F(StoreTest, PurchaseIsReportedRecordedInTheReceiptAndFinishedById)
{
    Store store(m_settings);
    RecordingObserver observer;
    store.SetObserver(&observer);
    store.AddPayment(Payment { "gold", "user" });
    ASSERT_EQ(observer.updates.size(), 1u);
    EXPECT_EQ(observer.updates[0][0].state, TransactionState::Purchasing);
    EXPECT_TRUE(observer.updates[0][0].identifier.empty());

    ASSERT_TRUE(store.CompletePurchase(TransactionState::Purchased));
    ASSERT_EQ(observer.updates.size(), 2u);
    const Transaction purchased = observer.updates[1][0];
    EXPECT_EQ(purchased.state, TransactionState::Purchased);
    EXPECT_EQ(purchased.payment.applicationUsername, "user");
    EXPECT_NE(ReadFile(store.GetReceiptPath()).find(purchased.identifier), std::string::npos);
    // The purchased transaction is still in the queue, as nobody has finished it, but it is no
    // longer purchasing, so there is nothing to move on.
    EXPECT_FALSE(store.CompletePurchase(TransactionState::Purchased));

    // An unknown identifier must leave the queue alone. Only finishing by the identifier given at
    // the purchase empties it.
    EXPECT_FALSE(store.FinishTransaction("unknown"));
    EXPECT_EQ(store.GetTransactions().size(), 1u);
    EXPECT_TRUE(store.FinishTransaction(purchased.identifier));
    EXPECT_TRUE(store.GetTransactions().empty());
}

// A purchase written into the receipt by hand stays unsigned when the store signs the next one:
// only the store's own purchases carry its signature.
TEST_F(StoreTest, APurchaseSignsOnlyItselfAndKeepsTheReceiptsOtherEntriesAsTheyAre)
{
    // Must be set before the Store is built. The two entries written next cover an entry without a
    // signature and one whose signature the store did not make; both must survive the rewrite of
    // the receipt.
    m_settings.receiptKey = "key";
    std::ofstream((m_folder / "store_receipt.json").string())
        << R"({"purchases": [{"transactionId": "7", "productId": "gold"},
                             {"transactionId": "8", "productId": "gold", "signature": "kept"}]})";
    Store store(m_settings);
    const std::string bought = Buy(store, "gold");
    Json::Value receipt;
    std::istringstream(ReadFile(store.GetReceiptPath())) >> receipt;
    const Json::Value& purchases = receipt["purchases"];
    // Two entries written by hand plus the one bought. The new purchase is appended, so it is at
    // index 2 and the old ones keep their places.
    ASSERT_EQ(purchases.size(), 3u) << receipt;
    EXPECT_FALSE(purchases[0].isMember("signature")) << receipt;
    EXPECT_EQ(purchases[1]["signature"], "kept");
    EXPECT_EQ(purchases[2]["transactionId"], bought);
    EXPECT_EQ(purchases[2]["signature"], SignPurchase("key", bought, "gold"));
}

TEST_F(StoreTest, FailedAndAskToBuyTransactionsCarryTheirOutcome)
{
    Store store(m_settings);
    RecordingObserver observer;
    store.SetObserver(&observer);
    store.AddPayment(Payment { "gold", "" });
    // The 5 is neither of the store's named error codes, which shows that the code is handed
    // through unchanged.
    ASSERT_TRUE(store.CompletePurchase(TransactionState::Failed, 5));
    EXPECT_EQ(observer.updates.back()[0].state, TransactionState::Failed);
    EXPECT_EQ(observer.updates.back()[0].errorCode, 5);

    store.AddPayment(Payment { "gold", "" });
    ASSERT_TRUE(store.CompletePurchase(TransactionState::Deferred));
    // Approve looks for a deferred transaction of the given product, so another product's name
    // changes nothing. The failed gold payment from above is still in the queue and must be passed
    // over for the deferred one.
    EXPECT_FALSE(store.Approve("noads"));
    ASSERT_TRUE(store.Approve("gold"));
    EXPECT_EQ(observer.updates.back()[0].state, TransactionState::Purchased);

    store.AddPayment(Payment { "noads", "" });
    ASSERT_TRUE(store.CompletePurchase(TransactionState::Deferred));
    ASSERT_TRUE(store.Decline("noads"));
    EXPECT_EQ(observer.updates.back()[0].state, TransactionState::Failed);
    EXPECT_EQ(observer.updates.back()[0].errorCode, kErrorPaymentCancelled);
    // The receipt exists by now because gold was approved, so the missing noads shows that a
    // declined payment is not recorded.
    EXPECT_EQ(ReadFile(store.GetReceiptPath()).find("noads"), std::string::npos);
}

TEST_F(StoreTest, RestoreReportsNonConsumablePurchasesWithTheirOriginals)
{
    Store store(m_settings);
    const std::string gold = Buy(store, "gold");
    const std::string noads = Buy(store, "noads");
    // With both transactions finished the queue is empty, so whatever the restore reports must
    // come from the receipt.
    ASSERT_TRUE(store.FinishTransaction(gold));
    ASSERT_TRUE(store.FinishTransaction(noads));

    RecordingObserver observer;
    // Set only after the purchases, so the recorded updates hold nothing but the restore's
    // reports.
    store.SetObserver(&observer);
    EXPECT_FALSE(store.CompleteRestore());
    store.RestoreCompletedTransactions();
    ASSERT_TRUE(store.CompleteRestore());
    ASSERT_EQ(observer.updates.size(), 1u);
    // The receipt holds gold and noads, but gold is consumable and is left out. The restored
    // transaction gets an identifier of its own and names the purchase's as the original.
    ASSERT_EQ(observer.updates[0].size(), 1u);
    EXPECT_EQ(observer.updates[0][0].state, TransactionState::Restored);
    EXPECT_EQ(observer.updates[0][0].originalIdentifier, noads);
    EXPECT_NE(observer.updates[0][0].identifier, noads);
    EXPECT_EQ(observer.restoresFinished, 1);

    store.RestoreCompletedTransactions();
    ASSERT_TRUE(store.FailRestore("offline"));
    EXPECT_EQ(observer.restoreErrors, std::vector<std::string> { "offline" });
    // The first failure ended the restore, so there is none left to fail and no second error is
    // reported.
    EXPECT_FALSE(store.FailRestore("offline"));
}

TEST_F(StoreTest, StorePurchaseIsPlacedOnlyWhenTheObserverAgrees)
{
    Store store(m_settings);
    RecordingObserver observer;
    store.SetObserver(&observer);
    EXPECT_FALSE(store.StartStorePurchase("missing"));
    // True only says that the product is known. The observer refuses here, so the queue stays
    // empty although the call succeeded.
    ASSERT_TRUE(store.StartStorePurchase("gold"));
    EXPECT_TRUE(store.GetTransactions().empty());
    observer.allowStorePurchase = true;
    ASSERT_TRUE(store.StartStorePurchase("gold"));
    EXPECT_EQ(observer.storePurchases, (std::vector<std::string> { "gold", "gold" }));
    ASSERT_EQ(store.GetTransactions().size(), 1u);
    EXPECT_EQ(store.GetTransactions()[0].payment.productIdentifier, "gold");
}

TEST_F(StoreTest, NextStartDeliversTheUnfinishedTransactionsOfTheLastRun)
{
    std::string unfinished, finished;
    {
        Store store(m_settings);
        unfinished = Buy(store, "gold");
        finished = Buy(store, "gold");
        // Leaves one of two purchases in the saved queue. The closing brace then destroys the
        // store, so the next one can know of them only through the files.
        ASSERT_TRUE(store.FinishTransaction(finished));
    }
    Store next(m_settings);
    RecordingObserver observer;
    next.SetObserver(&observer);
    next.ReplayQueue();
    ASSERT_EQ(observer.updates.size(), 1u);
    ASSERT_EQ(observer.updates[0].size(), 1u);
    EXPECT_EQ(observer.updates[0][0].identifier, unfinished);
    EXPECT_EQ(observer.updates[0][0].state, TransactionState::Purchased);
    EXPECT_EQ(observer.updates[0][0].payment.applicationUsername, "user");
    const std::string later = Buy(next, "gold");
    // The finished transaction is no longer in the queue, so numbering on from the identifiers
    // left there could give its number out again. They are compared as numbers because text order
    // would go wrong once the lengths differ.
    EXPECT_GT(std::stoull(later), std::stoull(finished));
}

TEST_F(StoreTest, BadQueueEntriesAreSkipped)
{
    // Four entries, one kept: 3 is not an object, state 9 lies outside the enum's 0 to 4, and "1"
    // is text where a number is needed. The last has a valid state, so its unreadable error code
    // only falls back to kErrorUnknown.
    std::ofstream(m_folder / "store_queue.json") << R"({"transactions": [3, {"id": "7", "state": 9, "productId": "gold"},
        {"id": "8", "state": "1", "productId": "gold"}, {"id": "9", "state": 1, "productId": "gold", "errorCode": "x"}]})";
    Store store(m_settings);
    const std::vector<Transaction> queue = store.GetTransactions();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].identifier, "9");
    EXPECT_EQ(queue[0].errorCode, kErrorUnknown);

    std::ofstream(m_folder / "store_queue.json") << "not json";
    // Nothing in this test changes the queue through a store, so no backup exists and the damaged
    // file gives an empty queue.
    EXPECT_TRUE(Store(m_settings).GetTransactions().empty());
}

TEST_F(StoreTest, DamagedQueueAndReceiptFallBackToTheirBackups)
{
    std::string gold;
    {
        Store store(m_settings);
        gold = Buy(store, "gold");
        // Each purchase saves the queue twice, once when added and once when completed. The fourth
        // save therefore leaves the third as the backup: gold purchased, noads still purchasing.
        // The receipt is written once per purchase, so its backup holds gold alone.
        Buy(store, "noads");
    }
    const std::string queuePath = (m_folder / "store_queue.json").string();
    ASSERT_TRUE(fs::exists(queuePath + ".bak"));
    std::ofstream(queuePath) << "not json";
    std::ofstream(m_folder / "store_receipt.json") << "{";

    // The queue one write back: the second purchase had not completed yet.
    Store next(m_settings);
    const std::vector<Transaction> queue = next.GetTransactions();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].identifier, gold);
    EXPECT_EQ(queue[1].state, TransactionState::Purchasing);

    // The next purchase is added to the receipt's backup, not to an empty receipt.
    ASSERT_TRUE(next.CompletePurchase(TransactionState::Purchased));
    const std::string receipt = ReadFile(next.GetReceiptPath());
    EXPECT_NE(receipt.find(gold), std::string::npos);
    EXPECT_NE(receipt.find("noads"), std::string::npos);
}

// The JSON reader throws past its nesting limit; read at every start, such a file
// must read as damaged, not stop the game.
TEST_F(StoreTest, FilesNestedPastTheReadersLimitAreDamagedFiles)
{
    const std::string nested(1000, '[');
    std::ofstream(m_folder / "store_queue.json") << nested;
    std::ofstream(m_folder / "store_receipt.json") << nested;
    Store store(m_settings);
    EXPECT_TRUE(store.GetTransactions().empty());
    // There are no backups in the new folder, so the store starts with an empty queue and receipt.
    // A purchase must still go through and replace the damaged receipt.
    ASSERT_FALSE(Buy(store, "gold").empty());
    EXPECT_NE(ReadFile(store.GetReceiptPath()).find("gold"), std::string::npos);
}

// Counts what the store's own thread delivers, for the test thread to wait on.
struct WaitingObserver : TransactionObserver, ProductsRequestDelegate {
    void UpdatedTransactions(const std::vector<Transaction>& _transactions) override
    {
        Note([&] {
            // Adds 1 for a purchased transaction and 0 for others, so the purchasing reports made
            // by AddPayment do not end a wait early.
            for (const Transaction& transaction : _transactions)
                purchased += transaction.state == TransactionState::Purchased;
        });
    }
    bool ShouldAddStorePayment(const Product&) override { return false; }
    void RestoreCompletedTransactionsFinished() override { Note([&] { ++restores; }); }
    void RestoreCompletedTransactionsFailed(const std::string&) override { }
    void DidReceiveResponse(const std::vector<Product>& _products, const std::vector<std::string>&) override
    {
        // Counts products, not answers: one request for two products adds 2.
        Note([&] { answered += static_cast<int>(_products.size()); });
    }
    void DidFail(const std::string&) override { }

    template <class Change>
    void Note(Change _change)
    {
        {
            // The change is made under the lock that WaitFor tests the counter under, so a wake-up
            // cannot slip in between its test and its sleep. Notifying after the lock is released
            // lets the woken thread take it at once.
            std::lock_guard lock(mutex);
            _change();
        }
        changed.notify_all();
    }
    // The counter is passed by reference because the condition reads it again at each wake-up; a
    // copy would keep its first value until the time ran out. The limit of 30 seconds turns a hang
    // into a failed check.
    bool WaitFor(const int& _count, int _value)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return _count >= _value; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    int answered = 0;
    int purchased = 0;
    int restores = 0;
};

TEST_F(StoreTest, HeadlessStoreAnswersApprovesAndRestoresOnItsOwn)
{
    m_settings.approveDelay = std::chrono::milliseconds(0);
    // Declared before the store and so destroyed after it. The store's destructor stops its thread
    // first, which must not call an observer that is gone.
    WaitingObserver observer;
    Store store(m_settings);
    store.SetObserver(&observer);
    store.StartProductsRequest({ "gold", "noads" }, &observer);
    EXPECT_TRUE(observer.WaitFor(observer.answered, 2));
    store.AddPayment(Payment { "gold", "" });
    store.AddPayment(Payment { "noads", "" });
    // Both purchases must be complete before the restore is asked for, so that noads is already in
    // the receipt.
    EXPECT_TRUE(observer.WaitFor(observer.purchased, 2));
    store.RestoreCompletedTransactions();
    EXPECT_TRUE(observer.WaitFor(observer.restores, 1));
    // The store's thread may answer a request before its cancel comes, but never after the
    // cancel returns: a later request, answered in turn, finds the cancelled one's count unchanged.
    RecordingDelegate cancelled;
    store.CancelProductsRequest(store.StartProductsRequest({ "gold" }, &cancelled));
    // Can be read without a lock because the cancel waited for an answer under way and prevents a
    // later one.
    const int answersAtCancel = cancelled.answers;
    EXPECT_LE(answersAtCancel, 1);
    store.StartProductsRequest({ "noads" }, &observer);
    // The total was 2 after the first request, and noads alone brings it to 3.
    EXPECT_TRUE(observer.WaitFor(observer.answered, 3));
    store.SetObserver(nullptr);
    EXPECT_EQ(cancelled.answers, answersAtCancel);
}

// Runs the main loop until _done holds; false when it never does (a hang).
template <class Done>
bool DrainUntil(Done _done)
{
    // Uses the steady clock, so a change of the system time cannot shorten or stretch the limit.
    // The condition is tested before the first drain, so one that already holds returns at once.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!_done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        Kelvane::Platform::RunLoop::Main().Drain();
    }
    return true;
}

TEST(PurchaseConfirmation, NamesTheProductAndItsPriceWithTheCurrency)
{
    Product product { "gold", "Pouch of Gold", "100 gold", "0.99", "en_US", true };
    const auto alert = MakePurchaseConfirmation(product, [](PurchaseAnswer) { });
    EXPECT_EQ(alert->GetMessage(), "Do you want to buy one Pouch of Gold (100 gold) for $0.99?");
    EXPECT_EQ(alert->GetButtons(), (std::vector<std::string> { "Buy", "Payment fails", "Cancel" }));
    // The product keeps its price as a decimal text with a point; only the message follows the
    // locale, turning 1.09 into "1,09 €" for de_DE.
    product.price = "1.09";
    product.priceLocale = "de_DE";
    EXPECT_NE(MakePurchaseConfirmation(product, [](PurchaseAnswer) { })->GetMessage().find("for 1,09 €?"),
        std::string::npos);
}

TEST_F(StoreTest, ThePlayersAnswerDecidesEachPaymentAndAnEndedOneClosesItsDialog)
{
    m_settings.askToConfirm = true;
    // One entry per dialog, in order: 0, 1 and 2 press Buy, Payment fails and Cancel, the order of
    // the dialog's buttons, and "-" leaves the fourth dialog open.
    Kelvane::Platform::AlertView::SetScriptedAnswers("0,1,2,-");
    Store store(m_settings);
    RecordingObserver observer;
    store.SetObserver(&observer);
    for (int i = 0; i < 4; ++i)
        store.AddPayment(Payment { "gold", "user" });
    // A product the store does not sell fails without asking.
    store.AddPayment(Payment { "unknown", "user" });
    // Five payments give five purchasing reports, then come three answers and the unknown
    // product's failure: 5 + 4 = 9. The fourth gold payment adds no outcome yet.
    ASSERT_TRUE(DrainUntil([&] { return observer.updates.size() == 9; }));

    std::vector<std::pair<TransactionState, int>> outcomes;
    std::vector<std::string> purchased;
    // Skips the five purchasing reports at 0 to 4, so outcomes begin at 5.
    for (std::size_t i = 5; i < observer.updates.size(); ++i) {
        const Transaction& transaction = observer.updates[i][0];
        outcomes.emplace_back(transaction.state, transaction.errorCode);
        if (transaction.state == TransactionState::Purchased)
            purchased.push_back(transaction.payment.productIdentifier);
    }
    // The unknown product's failure comes first: it has no dialog to wait for.
    const std::vector<std::pair<TransactionState, int>> expected { { TransactionState::Failed, kErrorUnknown },
        { TransactionState::Purchased, kErrorUnknown }, { TransactionState::Failed, kErrorUnknown },
        { TransactionState::Failed, kErrorPaymentCancelled } };
    EXPECT_EQ(outcomes, expected);
    EXPECT_EQ(observer.updates[5][0].payment.productIdentifier, "unknown");
    EXPECT_EQ(purchased, std::vector<std::string> { "gold" });
    EXPECT_NE(ReadFile(store.GetReceiptPath()).find(observer.updates[6][0].identifier), std::string::npos);

    // The fourth dialog waits for the player; the store side ending its payment takes it away.
    EXPECT_TRUE(Kelvane::Platform::AlertView::IsAnyVisible());
    // The fourth gold payment is the only one still purchasing, so this completes the one whose
    // dialog is open. The dialog goes away on the main loop, which is why the next check has to
    // drain it.
    ASSERT_TRUE(store.CompletePurchase(TransactionState::Purchased));
    EXPECT_TRUE(DrainUntil([] { return !Kelvane::Platform::AlertView::IsAnyVisible(); }));
    // One more report for the completed payment and none for the dialog, which must close without
    // counting as an answer.
    EXPECT_EQ(observer.updates.size(), 10u);
    // The observer was declared after the store and is destroyed before it, so the store must let
    // go of it first.
    store.SetObserver(nullptr);
}

} // namespace
