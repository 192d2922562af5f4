/*
 * Takes the payment service from its start to its shutdown over a local store, the shared backend
 * and a registry that pumps frames. A call says at once whether it was started, and its result
 * comes through a signal, which PaymentListener copies into Heard records. Most tests therefore
 * note a record count, make the call, pump frames until the list grows and check the new record.
 * The store has to be in place before the platform starts, and the player's session before the
 * service does. The PaymentHandles tests use a bare service with no cloud payment behind it.
 */
#include "crosslane/Hivelet/HiveletPaymentServiceCpp.h"
#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "crosslane/Hivelet/PaymentCells.h"
#include "crosslane/Hivelet/PromotedInAppPurchaseService.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "platform/store/Store.h"
#include "tarnel/modules/io/tests/TempFolder.h"
#include "tarnel/modules/util/JSON.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "testsupport/LocalBackendServer.h"
#include "zcs/payment/Payment.h"
#include "zcs/payment/PaymentProviderFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace Kelvane::Crosslane_Legacy;
using namespace Kelvane::Crosslane_Legacy::Hivelet;
using Kelvane::Store::Store;

namespace {

const char* const kBundle = "kelvane.bundle";
const char* const kWalletPath = "/wallet/3.0/state";
const char* const kCatalogPath = "/apcatalog/1/apps/app/providers/iOSStore/products";

// One emission as a listener saw it, copied while its data lived.
struct Heard {
    int32_t state = 0;
    int32_t code = 0;
    // Filled from a RewardResult alone; the other emissions leave it 0.
    int32_t value = 0;
    std::string text; // the success text, the failure message, the restore text or the purchase's voucher id
    // The purchase's product, except for a reward check, which keeps its message here.
    std::string productId;
    std::string transactionId;
    // Set when a redeem came without data, which tells it from one whose message was empty.
    bool nullData = false;
};

// Everything the payment service emitted, signal by signal.
class PaymentListener : public SignalListener {
public:
    // The signals hand over an untyped pointer whose real type depends on the signal and, for
    // some, on the state. Each slot has to cast to exactly the type the service sent, so a change
    // of payload in the service needs the matching change here.
    explicit PaymentListener(HiveletPaymentServiceCpp& _service)
        : m_service(_service)
    {
        _service.InitialisationSignal.Connect({this, &PaymentListener::OnInitialisation});
        _service.RestoreSignal.Connect({this, &PaymentListener::OnRestore});
        _service.WalletSignal.Connect({this, &PaymentListener::OnWallet});
        _service.PurchaseSignal.Connect({this, &PaymentListener::OnPurchase});
        _service.ConsumeSignal.Connect({this, &PaymentListener::OnConsume});
        _service.RedeemCodeSignal.Connect({this, &PaymentListener::OnRedeem});
        _service.DeliverGiftSignal.Connect({this, &PaymentListener::OnGift});
        _service.VerifyCodeSignal.Connect({this, &PaymentListener::OnVerifyCode});
        _service.VerifyRewardSignal.Connect({this, &PaymentListener::OnVerifyReward});
    }

    void OnInitialisation(int32_t _state, void* _data)
    {
        // State 3 carries a std::string, the other states a PaymentResult; reading one as the
        // other would be undefined behaviour.
        initialisation.push_back(_state == 3 ? Text(_state, _data) : Result(_state, _data));
    }
    void OnRestore(int32_t _state, void* _data)
    {
        // State 2 is a single restored purchase, passed as a purchase handle. The other states
        // carry the address of a C string pointer, not a std::string, hence the extra indirection
        // below.
        if (_state == 2) {
            restore.push_back(Purchase(_state, _data));
            return;
        }
        Heard heard{_state};
        heard.text = *static_cast<const char* const*>(_data);
        restore.push_back(heard);
    }
    void OnWallet(int32_t _state, void* _data) { wallet.push_back(Result(_state, _data)); }
    void OnPurchase(int32_t _state, void* _data) { purchase.push_back(Purchase(_state, _data)); }
    void OnConsume(int32_t _state, void* _data) { consume.push_back(Result(_state, _data)); }
    void OnRedeem(int32_t _state, void* _data)
    {
        // A redeem may come with a null pointer, which Result would dereference, so it is turned
        // into a record of its own first.
        redeem.push_back(_data == nullptr ? Heard{_state, 0, 0, {}, {}, {}, true} : Result(_state, _data));
    }
    void OnGift(int32_t _state, void* _data) { gift.push_back(Result(_state, _data)); }
    void OnVerifyCode(int32_t _state, void* _data)
    {
        verifyCode.push_back(_state == 3 ? Text(_state, _data) : Result(_state, _data));
    }
    void OnVerifyReward(int32_t _state, void* _data)
    {
        const auto* result = static_cast<const RewardResult*>(_data);
        Heard heard{_state, result->code, result->value};
        heard.text = result->result;
        // Heard has no second text field, so the message goes where a purchase keeps its product
        // id. The reward rows of the case table rely on this.
        heard.productId = result->message;
        verifyReward.push_back(heard);
    }

    std::vector<Heard> initialisation, restore, wallet, purchase, consume, redeem, gift, verifyCode, verifyReward;

private:
    static Heard Text(int32_t _state, void* _data)
    {
        Heard heard{_state};
        heard.text = *static_cast<const std::string*>(_data);
        return heard;
    }
    static Heard Result(int32_t _state, void* _data)
    {
        const auto* result = static_cast<const PaymentResult*>(_data);
        Heard heard{_state, result->code};
        heard.text = result->message;
        return heard;
    }
    Heard Purchase(int32_t _state, void* _data)
    {
        // The data pointer is the handle itself. Its texts are read through the service during the
        // emission and copied, since the handle is not kept.
        const auto purchase = static_cast<PurchaseHandle>(_data);
        Heard heard{_state};
        heard.text = m_service.GetPurchaseVoucherId(purchase);
        heard.productId = m_service.GetPurchaseProductId(purchase);
        heard.transactionId = m_service.GetPurchaseTransactionId(purchase);
        return heard;
    }

    // Used to read purchase handles, so the listener must not be called once the service is gone;
    // TearDown drops the listener first.
    HiveletPaymentServiceCpp& m_service;
};

// The payment service whose initialisations are noted with the frame they began in.
class NotedPaymentService : public HiveletPaymentServiceCpp {
public:
    NotedPaymentService()
        : HiveletPaymentServiceCpp(0, kBundle, "")
    {
    }
    PaymentCallResult Initialise(int32_t _catalogBackend, const std::string& _applicationId,
                                 const std::string& _secondText) override
    {
        // Noted before the base class runs, so refused attempts count as well. Being virtual, this
        // also sees the retries the service makes by itself, which the retry test depends on.
        attempts.push_back(frame);
        return HiveletPaymentServiceCpp::Initialise(_catalogBackend, _applicationId, _secondText);
    }

    // Moved on by the tests' frame loops and not by the service; a plain UpdateAll leaves it as it
    // is.
    int frame = 0;
    std::vector<int> attempts;
};

// A route closing the connection: the request, and so the initialisation, fails.
backend::Fault routeDown()
{
    backend::Fault fault;
    fault.drop = true;
    return fault;
}

// The kit with a store that answers, approves and restores by itself, a new player, and
// the payment service registered after the platform service.
class PaymentServiceTest : public KitFixture {
protected:
    void SetUp() override
    {
        {
            // What an earlier case's wallet saved is not this case's to recover.
            util::RegistryAccessor accessor;
            // The inner block ends this accessor's life before KitFixture::SetUp runs, which makes
            // one of its own to erase the stored session.
            util::RegistryAccessor::getRegistry().erase("com.zumel.wallet");
        }
        openStore(Kelvane::Store::DefaultProductsFile());
        KitFixture::SetUp(); // the platform's start makes the store's observer watch it
        // An empty script, so that receipt states left over from an earlier case do not decide
        // this one's first purchases.
        ASSERT_TRUE(scriptBroker({}));
        m_player = installNewPlayer();
        // Registered but not started: each test picks the moment, and can change the store or add
        // faults before it.
        m_service = new NotedPaymentService;
        ServiceManager::GetInstance()->AddService(m_service);
        m_heard = std::make_unique<PaymentListener>(*m_service);
    }
    void TearDown() override
    {
        // The order matters. The listener refers to the service, so it goes before the registry
        // destroys that service; the store is still there while the platform shuts down, and it is
        // unshared before it is freed, so the shared pointer is not left on a dead store.
        m_heard.reset();
        KitFixture::TearDown();
        Store::SetShared(nullptr);
        m_store.reset();
    }

    void openStore(const std::string& _productsFile)
    {
        Kelvane::Store::Settings settings;
        settings.productsFile = _productsFile;
        settings.dataFolder = m_folder.path();
        settings.receiptKey = testsupport::LocalBackendServer::kStoreKey;
        settings.approveDelay = std::chrono::milliseconds(1);
        // Assigning m_store below frees the store before it, so the shared pointer is cleared
        // first. This matters when a test calls openStore a second time.
        Store::SetShared(nullptr);
        m_store = std::make_unique<Store>(settings);
        Store::SetShared(m_store.get());
    }

    // The receipt states the backend's broker gives the next purchases ("Purchased" after them).
    static bool scriptBroker(const std::vector<std::string>& _statuses)
    {
        // The JSON is put together by hand, and the last character tells whether a comma is
        // needed: after the opening bracket there is none, after a closing quote there is one. The
        // list {"Failed"} gives {"receiptStatuses":["Failed"]}, and an empty list gives an empty
        // array. Nothing is escaped, so a status must not contain quotes or backslashes.
        std::string body = R"({"receiptStatuses":[)";
        for (const std::string& status : _statuses)
            body += (body.back() == '[' ? "\"" : ",\"") + status + "\"";
        const httplib::Result result = backend().client()->Put("/_control/broker", body + "]}", "application/json");
        return result && result->status == 204;
    }

    // Frames of 16 ms through the registry, counted on the service, until the condition holds.
    template <class Condition>
    bool frames(Condition _condition)
    {
        // The count goes up with each check of the condition, and the first check comes before any
        // update: when the condition sees frame 3, two updates have run. fastFrames counts
        // differently, so frame numbers from the two loops do not compare.
        return framesUntil([&] {
            ++m_service->frame;
            return _condition();
        });
    }

    // Starts the service and waits for the outcome.
    bool initialised()
    {
        // Counted before Start, so that a second use in the same test waits for its own outcome
        // and is not satisfied by the earlier one.
        const size_t before = m_heard->initialisation.size();
        m_service->Start();
        // If the deadline passes, the && stops here, and back() is not called on a list that may
        // still be empty.
        return frames([&] { return m_heard->initialisation.size() > before; }) &&
            m_heard->initialisation.back().state == 3;
    }

    std::vector<std::string> productIds(const PaymentList* _list)
    {
        std::vector<std::string> ids;
        for (const PaymentListEntry& entry : _list->m_entries)
            ids.push_back(m_service->GetProductId(entry.product));
        return ids;
    }

    // The purchase reports of the transaction.
    std::vector<Heard> heardOf(const std::string& _transactionId)
    {
        std::vector<Heard> found;
        for (const Heard& heard : m_heard->purchase) {
            if (heard.transactionId == _transactionId)
                found.push_back(heard);
        }
        return found;
    }

    // The list is not const because a voucher handle is the address of the entry's own voucher
    // slot. Such a handle is good only as long as the list it points into.
    std::vector<std::string> voucherIds(PaymentList* _list)
    {
        std::vector<std::string> ids;
        for (PaymentListEntry& entry : _list->m_entries)
            ids.push_back(m_service->GetVoucherId(&entry.voucher));
        return ids;
    }

    // Holds the store's data for one test; declared before m_store, so it is destroyed after it.
    TempFolder m_folder;
    std::unique_ptr<Store> m_store;
    std::shared_ptr<SessionServiceCpp> m_player;
    NotedPaymentService* m_service = nullptr; // owned by the registry
    std::unique_ptr<PaymentListener> m_heard;
};

TEST_F(PaymentServiceTest, BuysAGoldPackAndConsumesItsVoucherAgainstTheBackend)
{
    // Before the first start the flags read -1 and the objects are null, so a caller can tell no
    // catalog yet from an empty one.
    EXPECT_EQ(m_service->GetPaymentFlags(), -1);
    EXPECT_EQ(m_service->GetPromotedInAppPurchaseService(), nullptr);
    EXPECT_EQ(m_service->GetProducts(), nullptr);
    ASSERT_TRUE(initialised()) << m_heard->initialisation.back().text;
    EXPECT_EQ(m_heard->initialisation.back().text, "iOSStore");
    EXPECT_TRUE(m_service->IsInitialised());
    EXPECT_TRUE(m_service->IsPaymentEnabled());
    EXPECT_NE(m_service->GetPromotedInAppPurchaseService(), nullptr);
    EXPECT_EQ(m_service->Initialise(0, kBundle, ""), PaymentCallResult::CallFailed) << "a second Initialise";
    EXPECT_EQ(m_service->FetchCatalog(), PaymentCallResult::Started);

    // Every gold pack the store sells, with the store's names and the catalog's prices.
    std::string error;
    // The expected values are read from the same products file the store was opened with, so the
    // loop below follows that file when its products change.
    const std::optional<std::vector<Kelvane::Store::Product>> sold =
        Kelvane::Store::ReadProducts(TempFolder::readFile(Kelvane::Store::DefaultProductsFile()), "en_US", error);
    ASSERT_TRUE(sold) << error;
    PaymentList* products = m_service->GetProducts();
    ASSERT_NE(products, nullptr);
    ASSERT_EQ(m_service->GetListCount(products), static_cast<int32_t>(sold->size()));
    // Keyed by the store's identifier, because the two sides name one product differently:
    // kelvane.gold_pack_1 in the store is gold_pack_1 in the catalog.
    std::map<std::string, ProductHandle> byStoreId;
    for (const PaymentListEntry& entry : products->m_entries)
        byStoreId[m_service->GetProductStoreId(entry.product)] = entry.product;
    for (const Kelvane::Store::Product& item : *sold) {
        ASSERT_TRUE(byStoreId.count(item.identifier)) << item.identifier;
        const ProductHandle product = byStoreId[item.identifier];
        EXPECT_EQ(m_service->GetProductLocalizedName(product), item.localizedTitle);
        EXPECT_EQ(m_service->GetProductDescription(product), item.localizedDescription);
        // The localised price is text with a currency sign and the reference price a number. Both
        // have to agree with the store's price text, so an item priced 1.99 reads as $1.99 and as
        // 1.99.
        EXPECT_EQ(m_service->GetProductLocalizedPrice(product), "$" + item.price);
        EXPECT_FLOAT_EQ(m_service->GetProductReferencePrice(product), std::stof(item.price));
        EXPECT_EQ(m_service->GetProductType(product), ProductType::Consumable);
    }
    const ProductHandle gold = byStoreId["kelvane.gold_pack_1"];
    EXPECT_EQ(m_service->GetProductId(gold), "gold_pack_1");
    EXPECT_EQ(m_service->GetProductToken(gold), "pt-gold-pack-1");
    EXPECT_EQ(m_service->GetProductReferenceName(gold), "Pouch of Gold");
    // In the JSON text gold is the number 100; the list form checked below gives the same value as
    // the text "100".
    EXPECT_EQ(util::JSON::parse(m_service->GetProductClientDataText(gold))["gold"].asNumber().i, 100);
    EXPECT_EQ(util::JSON::parse(m_service->GetProductJson(gold)).getString("productId"), "gold_pack_1");
    const std::unique_ptr<ClientDataList> clientData = m_service->GetProductClientData(gold);
    ASSERT_NE(clientData, nullptr);
    EXPECT_EQ(*clientData, (ClientDataList{{"gold", "100"}}));

    const PurchaseCallResult bought = m_service->Purchase("gold_pack_1");
    ASSERT_EQ(bought.result, PaymentCallResult::Started);
    // The transaction id comes back from the call itself, so the wait can look for this purchase's
    // report and ignore reports of others.
    ASSERT_TRUE(frames([&] { return !heardOf(bought.transactionId).empty(); }));
    // Fifty more frames, 800 ms of frame time, give a second report of the same transaction the
    // chance to turn up before the count is checked.
    for (int i = 0; i < 50; ++i)
        ServiceManager::GetInstance()->UpdateAll(16);
    ASSERT_EQ(heardOf(bought.transactionId).size(), 1u) << "reported once";
    const Heard purchase = heardOf(bought.transactionId)[0];
    EXPECT_EQ(purchase.state, 3);
    EXPECT_EQ(purchase.productId, "gold_pack_1");
    EXPECT_EQ(purchase.transactionId, bought.transactionId);
    ASSERT_FALSE(purchase.text.empty()) << "the backend's voucher id";

    ASSERT_EQ(m_service->FetchWallet(), PaymentCallResult::Started);
    ASSERT_TRUE(frames([&] { return !m_heard->wallet.empty(); }));
    EXPECT_EQ(m_heard->wallet.back().state, 3);
    // Found by its id: the observer may still hold a store purchase an earlier case left.
    PaymentList* vouchers = m_service->GetVouchers();
    ASSERT_NE(vouchers, nullptr);
    const std::vector<std::string> held = voucherIds(vouchers);
    const auto found = std::find(held.begin(), held.end(), purchase.text);
    ASSERT_NE(found, held.end());
    // voucherIds keeps the list's order, so the position found in held is also the entry's
    // position. The handle points into vouchers, which is why that list is freed only at the very
    // end.
    VoucherHandle voucher = &vouchers->m_entries[found - held.begin()].voucher;
    EXPECT_EQ(m_service->GetVoucherId(voucher), purchase.text);
    EXPECT_EQ(m_service->GetVoucherProductId(voucher), "gold_pack_1");
    EXPECT_TRUE(m_service->IsVoucherConsumable(voucher));
    EXPECT_EQ(m_service->GetVoucherSourceType(voucher), 0);
    EXPECT_EQ(util::JSON::parse(m_service->GetVoucherClientDataText(voucher))["gold"].asNumber().i, 100);

    // An id the wallet does not hold is refused in the call and emits nothing: the first consume
    // record, checked below, belongs to the valid voucher.
    EXPECT_EQ(m_service->ConsumeVoucher("no-such-voucher"), PaymentCallResult::CallFailed);
    ASSERT_EQ(m_service->ConsumeVoucher(purchase.text), PaymentCallResult::Started);
    ASSERT_TRUE(frames([&] { return !m_heard->consume.empty(); }));
    EXPECT_EQ(m_heard->consume[0].state, 3);
    EXPECT_EQ(m_heard->consume[0].text, purchase.text);
    // The list in vouchers was taken before the voucher was consumed and does not change with it,
    // so the wallet is fetched again and a new list asked for.
    ASSERT_EQ(m_service->FetchWallet(), PaymentCallResult::Started);
    ASSERT_TRUE(frames([&] { return m_heard->wallet.size() == 2; }));
    PaymentList* after = m_service->GetVouchers();
    // Every other voucher is still held; a store purchase an earlier case left may have added one.
    const std::vector<std::string> left = voucherIds(after);
    // The consumed id must be missing and each other id present exactly once. Ids that are new in
    // left are not looked at.
    for (const std::string& id : held)
        EXPECT_EQ(std::count(left.begin(), left.end(), id), id == purchase.text ? 0 : 1) << id;
    EXPECT_EQ(std::find(left.begin(), left.end(), purchase.text), left.end()) << "gone at the backend";
    m_service->FreeVoucherList(after);

    // The game's handles hold their own copies: still readable once the cloud payment is gone.
    m_service->Shutdown();
    EXPECT_FALSE(m_service->IsInitialised());
    EXPECT_EQ(m_service->GetPaymentFlags(), -1);
    EXPECT_EQ(m_service->GetVoucherId(voucher), purchase.text);
    EXPECT_EQ(m_service->GetProductLocalizedName(gold), "Pouch of Gold");
    EXPECT_EQ(productIds(products).front(), "gold_pack_1");
    m_service->FreeProductList(products);
    m_service->FreeVoucherList(vouchers);
    // Neither the refused second Initialise nor Shutdown reported an initialisation outcome.
    EXPECT_EQ(m_heard->initialisation.size(), 1u);
}

TEST_F(PaymentServiceTest, CodesRewardsAndGiftsReachTheirSignals)
{
    ASSERT_TRUE(initialised());
    // A gift needs a receiver other than the player, so a second account is made through the
    // backend's control route.
    const std::optional<std::string> friendAnswer = backend().controlPost("/_control/players", "{}");
    ASSERT_TRUE(friendAnswer);
    const std::string friendId = util::JSON::parse(*friendAnswer).getString("playerId");

    using Signal = std::vector<Heard> PaymentListener::*;
    // Each row gives a call, the listener's list its result must land in, as a pointer to member,
    // and the record expected there. The rows run in order and depend on it: redeeming the code a
    // second time fails because the row before used it. Fields a row leaves out keep their
    // defaults, so they are checked as 0, empty or false.
    const struct {
        const char* label;
        std::function<PaymentCallResult()> call;
        Signal signal;
        Heard expected;
    } cases[] = {
        {"redeem", [&] { return m_service->RedeemCode("KELVANE-GOLD"); }, &PaymentListener::redeem,
         {3, 0, 0, "", "", "", true}},
        {"redeem again", [&] { return m_service->RedeemCode("KELVANE-GOLD"); }, &PaymentListener::redeem,
         {1, 6, 0, "KELVANE-GOLD"}},
        {"verify code", [&] { return m_service->VerifyCode("KELVANE-BUBBLE"); }, &PaymentListener::verifyCode,
         {3, 0, 0, "reward.rainbowbubble"}},
        {"verify expired code", [&] { return m_service->VerifyCode("KELVANE-EXPIRED"); },
         &PaymentListener::verifyCode, {1, 6, 0, "Can't verify reward code"}},
        {"verify reward", [&] { return m_service->VerifyReward("reward.rainbowbubble"); },
         &PaymentListener::verifyReward, {3, 0, -1, "reward.rainbowbubble"}},
        // A limit with a time of next availability is an answer, not a failure.
        {"verify daily reward", [&] { return m_service->VerifyReward("reward.daily"); },
         &PaymentListener::verifyReward, {3, 0, 3600, "reward.daily"}},
        {"verify capped reward", [&] { return m_service->VerifyReward("reward.capped"); },
         &PaymentListener::verifyReward, {1, 6, 0, "", "Can't verify reward Id: LIMIT_EXCEEDED"}},
        {"gift", [&] { return m_service->DeliverGift("reward.rainbowbubble", friendId); }, &PaymentListener::gift,
         {3, 0, 0, "?"}},
        {"gift to nobody", [&] { return m_service->DeliverGift("reward.rainbowbubble", "no-player"); },
         &PaymentListener::gift, {1, 6, 0, "UNKNOWN_ACCOUNT"}},
    };
    for (const auto& c : cases) {
        // A reference to the listener's own list, so it grows as frames run; a copy would keep the
        // wait going until the deadline.
        std::vector<Heard>& heard = (*m_heard).*c.signal;
        const size_t before = heard.size();
        ASSERT_EQ(c.call(), PaymentCallResult::Started) << c.label;
        ASSERT_TRUE(frames([&] { return heard.size() > before; })) << c.label;
        const Heard& got = heard.back();
        EXPECT_EQ(got.state, c.expected.state) << c.label;
        EXPECT_EQ(got.code, c.expected.code) << c.label;
        EXPECT_EQ(got.value, c.expected.value) << c.label;
        // The backend makes up the gift's voucher id, so the table cannot name it; the question
        // mark asks only for some text.
        if (c.expected.text == std::string("?"))
            EXPECT_FALSE(got.text.empty()) << c.label << ": the gift's voucher id";
        else
            EXPECT_EQ(got.text, c.expected.text) << c.label;
        EXPECT_EQ(got.productId, c.expected.productId) << c.label;
        EXPECT_EQ(got.nullData, c.expected.nullData) << c.label;
    }
}

TEST_F(PaymentServiceTest, ARestoreReportsEachRestoredPurchaseThenItsEnd)
{
    // Two packs the store keeps as bought for good.
    std::string products = TempFolder::readFile(Kelvane::Store::DefaultProductsFile());
    // The closing quote is part of the search text, so that gold_pack_2 would not match a longer
    // id such as gold_pack_20.
    for (const char* id : {"kelvane.gold_pack_2\"", "kelvane.gold_pack_3\""}) {
        // Takes the first consumable flag after the id, so in the products file the flag has to
        // follow the identifier within each product.
        const size_t at = products.find(R"("consumable": true)", products.find(id));
        // 18 is the length of the replaced text, from the opening quote of the key to the end of
        // true: 12 for the quoted key, 2 for the colon and the space, 4 for the value.
        products.replace(at, 18, R"("consumable": false)");
    }
    TempFolder::writeFile(m_folder / "products.json", products);
    openStore(m_folder / "products.json");
    // The store that the platform's start began to watch has just been replaced, so the observer
    // is started again for the new one, before the service begins to buy.
    zcs::payment::startStoreObserver();
    ASSERT_TRUE(initialised());
    // The last pack stays consumable. It is bought like the other two but must not appear in the
    // restore.
    for (const char* id : {"gold_pack_2", "gold_pack_3", "gold_pack_1"}) {
        const size_t before = m_heard->purchase.size();
        ASSERT_EQ(m_service->Purchase(id).result, PaymentCallResult::Started) << id;
        ASSERT_TRUE(frames([&] { return m_heard->purchase.size() > before; })) << id;
    }

    ASSERT_EQ(m_service->RestorePurchases(), PaymentCallResult::Started);
    // Records with state 2 are single purchases, so the wait goes on until a record with another
    // state closes the restore.
    ASSERT_TRUE(frames([&] { return !m_heard->restore.empty() && m_heard->restore.back().state != 2; }));
    ASSERT_EQ(m_heard->restore.size(), 3u);
    std::vector<std::string> restored;
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(m_heard->restore[i].state, 2);
        restored.push_back(m_heard->restore[i].productId);
    }
    // Sorted because the order in which the store restores its purchases is not what the test
    // checks.
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(restored, (std::vector<std::string>{"gold_pack_2", "gold_pack_3"}));
    EXPECT_EQ(m_heard->restore[2].state, 3);
    EXPECT_EQ(m_heard->restore[2].text, "iOSStore");
}

TEST_F(PaymentServiceTest, ALocalCatalogSellsWithoutIdentityOnceTheCallerFlagsTheStart)
{
    const char* const catalog = R"({"products":[{"productId":"gold","productToken":"t","consumable":true}]})";
    // Here the caller flags the start by hand before InitialiseLocal; the tests that use Start do
    // without this step.
    m_service->SetInitialising(true);
    ASSERT_EQ(m_service->InitialiseLocal(catalog, "Simulator"), PaymentCallResult::Started);
    // The first start is still under way, so a second one is refused in the call.
    EXPECT_EQ(m_service->InitialiseLocal(catalog, "Simulator"), PaymentCallResult::CallFailed);
    ASSERT_TRUE(frames([&] { return !m_heard->initialisation.empty(); }));
    EXPECT_EQ(m_heard->initialisation[0].state, 3);
    EXPECT_EQ(m_heard->initialisation[0].text, "Simulator");
    EXPECT_NE(m_service->GetPaymentFlags() & zcs::Payment::FLAG_LOCAL_CATALOG, 0);
    PaymentList* products = m_service->GetProducts();
    ASSERT_NE(products, nullptr);
    EXPECT_EQ(productIds(products), std::vector<std::string>{"gold"});
    m_service->FreeProductList(products);
    EXPECT_EQ(m_service->GetPromotedInAppPurchaseService(), nullptr);
    // NotAvailable, not CallFailed: a payment exists here but has no wallet to offer, whereas
    // CallFailed is what a fetch gives when there is no cloud payment at all.
    EXPECT_EQ(m_service->FetchWallet(), PaymentCallResult::NotAvailable) << "no wallet without identity";
}

// Answers each purchase the store promotes, as the game does, and keeps what it heard.
class PromotedAnswerer : public SignalListener {
public:
    // The service has to be initialised before an answerer is built: until then
    // GetPromotedInAppPurchaseService gives null, and it is dereferenced here.
    PromotedAnswerer(HiveletPaymentService& _service, bool _continue)
        : m_service(_service)
        , m_continue(_continue)
    {
        _service.GetPromotedInAppPurchaseService()->PromotedPurchaseSignal.Connect({this, &PromotedAnswerer::On});
    }
    void On()
    {
        // The signal carries no data, so state and message are read from the promoted service
        // while the emission lasts. The message is also what names the purchase in the answer,
        // which is given from inside the emission.
        const PromotedInAppPurchaseService& promoted = *m_service.GetPromotedInAppPurchaseService();
        states.push_back(promoted.GetState());
        messages.push_back(promoted.GetMessage());
        answers.push_back(m_service.CompletePromotedPurchase(promoted.GetMessage(), m_continue));
    }
    std::vector<int32_t> states;
    std::vector<std::string> messages;
    std::vector<PaymentCallResult> answers;

private:
    HiveletPaymentService& m_service;
    bool m_continue;
};

TEST_F(PaymentServiceTest, PurchasesTheStoreStartedReportWhatBecameOfThem)
{
    ASSERT_TRUE(initialised());
    // An unknown product fails in the call itself and leaves no transaction id to follow.
    const PurchaseCallResult unknown = m_service->Purchase("gold_pack_99");
    EXPECT_EQ(unknown.result, PaymentCallResult::CallFailed);
    EXPECT_TRUE(unknown.transactionId.empty());

    // Bought in the store itself: the pending-purchase road reports each by its outcome.
    const auto reportsOf = [&](const std::string& _productId) {
        std::vector<Heard> found;
        for (const Heard& heard : m_heard->purchase) {
            if (heard.productId == _productId)
                found.push_back(heard);
        }
        return found;
    };
    // The store waits for the game's yes to each purchase it promoted.
    PromotedAnswerer answerer(*m_service, true);
    // One scripted state for two purchases: gold_pack_2 meets "Failed" and is reported with state
    // 1; gold_pack_4 comes after the script has run out, gets "Purchased" and is reported with
    // state 3.
    ASSERT_TRUE(scriptBroker({"Failed"}));
    ASSERT_TRUE(m_store->StartStorePurchase("kelvane.gold_pack_2"));
    // The first purchase has to be reported before the second begins, or the two could reach the
    // broker in either order and swap the scripted state.
    ASSERT_TRUE(frames([&] { return !reportsOf("gold_pack_2").empty(); }));
    ASSERT_TRUE(m_store->StartStorePurchase("kelvane.gold_pack_4"));
    ASSERT_TRUE(frames([&] { return !reportsOf("gold_pack_4").empty(); }));
    for (int i = 0; i < 50; ++i)
        ServiceManager::GetInstance()->UpdateAll(16);
    ASSERT_EQ(reportsOf("gold_pack_2").size(), 1u) << "one report each";
    ASSERT_EQ(reportsOf("gold_pack_4").size(), 1u) << "one report each";
    EXPECT_EQ(reportsOf("gold_pack_2")[0].state, 1);
    EXPECT_EQ(reportsOf("gold_pack_4")[0].state, 3);
    EXPECT_FALSE(reportsOf("gold_pack_4")[0].text.empty());
}

} // namespace

namespace {

// Frames of 16 ms, a millisecond apart in real time (a loaded machine still answers a local
// failure well within the 938 frames of the retry time), counted on the service.
template <class Condition>
bool fastFrames(NotedPaymentService& _service, Condition _condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!_condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Counted before the update, so an initialisation begun inside UpdateAll is noted under
        // that frame's own number, starting from 1. A noted frame of 0 therefore means that it
        // began in Start, before any update.
        ++_service.frame;
        ServiceManager::GetInstance()->UpdateAll(16);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The retry time runs from the beginning of an attempt, not from its failure. After 937 frames of
// 16 ms 14992 ms have passed and after 938 frames 15008 ms, so frame 938 is the first to reach
// 15000 ms. The cases cover a failure before that frame, where the retry waits for it, and one
// after it, where the retry is already due.
TEST_F(PaymentServiceTest, AFailedInitialisationIsRetriedFifteenSecondsAfterItsAttemptBegan)
{
    // 15000 ms of 16 ms frames have passed at the end of frame 938.
    const int retryFrame = 938;
    const struct {
        const char* label;
        const char* path;
        int delayMs;
    } cases[] = {{"the wallet failing at once", kWalletPath, 0},
                 {"the wallet failing after the retry time", kWalletPath, 4000},
                 // Reported from inside the cloud payment's own stored callback.
                 {"the catalog failing", kCatalogPath, 0}};
    for (const auto& c : cases) {
        backend::Fault fault = routeDown();
        // The delay is real time, while the retry time is counted in frames. With a millisecond's
        // sleep in each, 938 frames can pass in little more than a second, so a failure held back
        // for 4000 ms normally comes after the retry frame; an assertion below makes sure that it
        // did.
        fault.delayMs = c.delayMs;
        // The fault is spent on the first attempt, so the retry finds the route working: hence the
        // states 1 and then 3.
        ASSERT_TRUE(backend().addFault(c.path, fault));
        // Each case starts from nothing: Start below runs in frame 0, and the records are its own.
        m_service->frame = 0;
        m_service->attempts.clear();
        m_heard->initialisation.clear();
        m_service->Start();
        int failedAt = 0;
        ASSERT_TRUE(fastFrames(*m_service, [&] {
            // Runs after each update and notes the frame just once, so failedAt is the number of
            // the frame in which the failure was heard. 0 stands for not heard yet.
            if (failedAt == 0 && !m_heard->initialisation.empty())
                failedAt = m_service->frame;
            return m_heard->initialisation.size() == 2;
        })) << c.label;
        ASSERT_EQ(m_heard->initialisation.size(), 2u) << c.label;
        EXPECT_EQ(m_heard->initialisation[0].state, 1) << c.label;
        EXPECT_EQ(m_heard->initialisation[1].state, 3) << c.label;
        if (c.delayMs == 0) {
            ASSERT_LT(failedAt, retryFrame) << c.label;
            // The first attempt is the one Start makes in frame 0. The second comes exactly at the
            // retry frame, however early the failure was.
            EXPECT_EQ(m_service->attempts, (std::vector<int>{0, retryFrame})) << c.label;
        } else {
            // Not interrupted while in flight: the next attempt follows its failure at once.
            ASSERT_GT(failedAt, retryFrame) << c.label << ": the failure came too soon to show it";
            EXPECT_EQ(m_service->attempts, (std::vector<int>{0, failedAt})) << c.label;
        }
        // Lets the next case's Start begin an initialisation of its own, as a service that is
        // already initialised refuses another.
        m_service->Shutdown();
    }
}

// Shuts the service down from inside the emission, once, and leaves.
class ShuttingListener : public SignalListener {
public:
    explicit ShuttingListener(HiveletPaymentServiceCpp& _service)
        : m_service(_service)
    {
        _service.InitialisationSignal.Connect({this, &ShuttingListener::On});
    }
    void On(int32_t _state, void*)
    {
        heard.push_back(_state);
        // Runs while the service is still emitting, so the cloud payment it drops has to last
        // until the calls around this one have returned.
        m_service.Shutdown();
        // Leaving from inside the slot changes the signal's connections during the emission, which
        // has to carry on for the other listeners.
        m_service.InitialisationSignal.Disconnect({this, &ShuttingListener::On});
    }
    std::vector<int32_t> heard;

private:
    HiveletPaymentServiceCpp& m_service;
};

TEST_F(PaymentServiceTest, AListenerMayShutTheServiceDownAndLeaveDuringAnEmission)
{
    ShuttingListener shutting(*m_service);
    m_service->Start();
    ASSERT_TRUE(frames([&] { return !m_heard->initialisation.empty(); }));
    EXPECT_EQ(shutting.heard, std::vector<int32_t>{3});
    EXPECT_EQ(m_heard->initialisation.back().state, 3) << "later listeners still hear it";
    EXPECT_FALSE(m_service->IsInitialised());
    // CallFailed right after the shutdown, before another frame has run: the dropped cloud payment
    // takes no more requests.
    EXPECT_EQ(m_service->FetchWallet(), PaymentCallResult::CallFailed);
    PromotedInAppPurchaseService* promoted = m_service->GetPromotedInAppPurchaseService();
    EXPECT_NE(promoted, nullptr) << "Shutdown leaves it";

    // The next frame lets the dropped cloud payment go; a new one starts cleanly.
    ASSERT_TRUE(initialised());
    // The restart added one outcome to the fixture's listener, while the one that disconnected
    // stays at the single outcome it had heard.
    EXPECT_EQ(m_heard->initialisation.size(), 2u);
    EXPECT_EQ(shutting.heard.size(), 1u);
}

TEST_F(PaymentServiceTest, TheStoresPromotedPurchasesReachTheirServiceAndWaitForTheGamesAnswer)
{
    ASSERT_TRUE(initialised());
    const auto reported = [&](const std::string& _productId) {
        return std::count_if(m_heard->purchase.begin(), m_heard->purchase.end(),
                             [&](const Heard& _heard) { return _heard.productId == _productId; });
    };
    PromotedInAppPurchaseService* promoted = m_service->GetPromotedInAppPurchaseService();
    ASSERT_NE(promoted, nullptr);
    EXPECT_EQ(promoted->GetState(), PromotedInAppPurchaseService::Initialised) << "heard from the start";

    {
        // The block ends this answerer before the accepting one is connected. With both alive,
        // each promoted purchase would be answered twice, once no and once yes.
        PromotedAnswerer declined(*m_service, false);
        ASSERT_TRUE(m_store->StartStorePurchase("kelvane.gold_pack_1"));
        ASSERT_TRUE(frames([&] { return !declined.answers.empty(); }));
        EXPECT_EQ(declined.states[0], PromotedInAppPurchaseService::PurchaseArrived);
        EXPECT_FALSE(declined.messages[0].empty());
        EXPECT_EQ(declined.answers[0], PaymentCallResult::Started);
    }
    PromotedAnswerer accepted(*m_service, true);
    // Both purchases are started before another frame is pumped, so the second arrives without the
    // first having been reported as bought.
    for (const char* id : {"kelvane.gold_pack_2", "kelvane.offer_special"})
        ASSERT_TRUE(m_store->StartStorePurchase(id)) << id;
    ASSERT_TRUE(frames([&] { return reported("gold_pack_2") > 0; })) << "bought once answered yes";
    ASSERT_EQ(accepted.messages.size(), 2u);
    EXPECT_NE(accepted.messages[1], accepted.messages[0]) << "the second replaces the first";
    // The promoted service shows only the latest arrival, so a game that answers later has to keep
    // each message itself, as the answerer does.
    EXPECT_EQ(promoted->GetMessage(), accepted.messages[1]);
    EXPECT_EQ(promoted->GetState(), PromotedInAppPurchaseService::PurchaseArrived);
    EXPECT_EQ(reported("gold_pack_1"), 0) << "declined: never bought";
    EXPECT_EQ(m_service->CompletePromotedPurchase(accepted.messages[0], true), PaymentCallResult::Started)
        << "answered twice: nothing more happens";
    // Time for a second report to appear: the count has to stay at 1, which shows that the
    // repeated yes bought nothing more.
    for (int i = 0; i < 50; ++i)
        ServiceManager::GetInstance()->UpdateAll(16);
    EXPECT_EQ(reported("gold_pack_2"), 1);

    // The promoted service survives a shutdown, but its purchases can no longer be answered.
    m_service->Shutdown();
    EXPECT_EQ(m_service->CompletePromotedPurchase(accepted.messages[1], true), PaymentCallResult::CallFailed)
        << "no cloud payment";
}

TEST(PaymentHandles, EmptyHandlesAndNumbersReadAsTheirDefaults)
{
    // Built without registry, platform or start, so the getters below have nothing to go by but
    // their arguments.
    HiveletPaymentServiceCpp service(0, kBundle, "");
    // Numbers without a name of their own fall back to a default. Of those tried, 1 to 5 have
    // their own status and the rest read as PURCHASE_SUCCEEDED; 0 to 3 have their own source and
    // the rest read as other. So 4 is a known status but no known source, and 7 is neither.
    const struct {
        int32_t number;
        const char* status;
        const char* source;
    } names[] = {
        {-1, "PURCHASE_SUCCEEDED", "other"}, {0, "PURCHASE_SUCCEEDED", "purchase"},
        {1, "PURCHASE_FAILED", "reward"},    {2, "PURCHASE_CANCELED", "donation"},
        {3, "PURCHASE_PENDING", "codes"},    {4, "PURCHASE_RESTORED", "other"},
        {5, "PURCHASE_WAITING", "other"},    {7, "PURCHASE_SUCCEEDED", "other"},
        {9, "PURCHASE_SUCCEEDED", "other"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(service.GetPurchaseStatusName(n.number), n.status) << n.number;
        EXPECT_EQ(service.GetVoucherSourceTypeName(n.number), n.source) << n.number;
    }
    EXPECT_EQ(service.GetProductTypeName(ProductType::NonConsumable), "NONCONSUMABLE");
    EXPECT_EQ(service.GetProductTypeName(ProductType::Consumable), "CONSUMABLE");
    EXPECT_EQ(service.GetProductTypeName(ProductType::Subscription), "AUTORENEWABLE");

    const PaymentProductCell emptyProduct;
    // A product handle can be empty in two ways, null or pointing to a cell that holds no product,
    // and both have to read the same.
    for (const ProductHandle product : {static_cast<ProductHandle>(nullptr), &emptyProduct}) {
        // Joining the ten texts lets one comparison cover all of them: the sum is empty only if
        // each part is.
        EXPECT_EQ(service.GetProductId(product) + service.GetProductStoreId(product) +
                      service.GetProductToken(product) + service.GetProductLocalizedName(product) +
                      service.GetProductReferenceName(product) + service.GetProductLocalizedPrice(product) +
                      service.GetProductDescription(product) + service.GetProductProviderData(product) +
                      service.GetProductClientDataText(product) + service.GetProductJson(product),
                  "");
        EXPECT_EQ(service.GetProductReferencePrice(product), 0.0f);
        // Subscription is what an absent product reads as, so this type alone does not prove that
        // there is a product.
        EXPECT_EQ(service.GetProductType(product), ProductType::Subscription);
        EXPECT_EQ(service.GetProductClientData(product), nullptr);
    }
    const PaymentPurchaseCell emptyPurchase;
    EXPECT_EQ(service.GetPurchaseTransactionId(&emptyPurchase) + service.GetPurchaseProductId(&emptyPurchase) +
                  service.GetPurchaseReceiptId(&emptyPurchase) +
                  service.GetPurchaseProviderTransactionId(&emptyPurchase) +
                  service.GetPurchaseVoucherId(&emptyPurchase),
              "");
    PaymentVoucherCopy* const noVoucher = nullptr;
    // A voucher handle is the address of a pointer, so either the handle or the pointer it leads
    // to can be null.
    for (const VoucherHandle voucher : {static_cast<VoucherHandle>(nullptr), &noVoucher}) {
        EXPECT_FALSE(service.IsVoucherConsumable(voucher));
        EXPECT_EQ(service.GetVoucherId(voucher) + service.GetVoucherProductId(voucher) +
                      service.GetVoucherClientDataText(voucher) + service.GetVoucherSourceId(voucher),
                  "");
        // 4 has the source name other in the table above, so a missing voucher is not taken for a
        // bought one, which would be 0.
        EXPECT_EQ(service.GetVoucherSourceType(voucher), 4);
    }
    EXPECT_EQ(service.GetListCount(nullptr), 0);
    service.FreeProductList(nullptr);
    service.FreeVoucherList(nullptr);
}

TEST(PaymentHandles, WithoutACloudPaymentEveryRequestFailsAtOnce)
{
    HiveletPaymentServiceCpp service(0, kBundle, "");
    // Kept as callables so that one loop can check them all; on a failure the printed index,
    // counted from 0, tells which request it was.
    const std::function<PaymentCallResult()> calls[] = {
        [&] { return service.RestorePurchases(); },
        [&] { return service.FetchCatalog(); },
        [&] { return service.FetchWallet(); },
        [&] { return service.Purchase("gold_pack_1").result; },
        [&] { return service.ConsumeVoucher("v"); },
        [&] { return service.RedeemCode("KELVANE-GOLD"); },
        [&] { return service.DeliverGift("reward.rainbowbubble", "1"); },
        [&] { return service.VerifyCode("KELVANE-GOLD"); },
        [&] { return service.VerifyReward("reward.rainbowbubble"); },
    };
    for (size_t i = 0; i < std::size(calls); ++i)
        EXPECT_EQ(calls[i](), PaymentCallResult::CallFailed) << i;
    EXPECT_EQ(service.GetProducts(), nullptr);
    EXPECT_EQ(service.GetVouchers(), nullptr);
    EXPECT_EQ(service.GetPaymentFlags(), -1);
    EXPECT_FALSE(service.IsPaymentEnabled());
    EXPECT_FALSE(service.IsInitialised());
    // Support does not depend on a start: it is true here, while enabled and initialised are both
    // false.
    EXPECT_TRUE(service.IsPaymentSupported());
}

} // namespace
