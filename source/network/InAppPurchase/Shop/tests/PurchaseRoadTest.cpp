// Purchases from the shop to the credited profile, against the local backend and the
// store stand-in, through the kit's payment service.
#include "crosslane/Analytics/FacebookAnalyticsService.h"
#include "crosslane/Hivelet/HiveletPaymentServiceCpp.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "crosslane/RemoteSettingsService.h"
#include "engine/Application/Application.h"
#include "engine/IO/tests/TempFolders.h"
#include "platform/services/AppEvents.h"
#include "platform/store/Store.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/maphud/StoreConnectionErrorScreen.h"
#include "source/screens/ConnectionScreens/NoConnectionScreen.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/network/InAppPurchase/Platform/PurchaseHandlerHivelet.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/network/InAppPurchase/Shop/GoldPurchaser.h"
#include "source/network/InAppPurchase/Shop/InAppPurchaseHelper.h"
#include "source/sales/ISalesHost.h"
#include "source/sales/SalesManager.h"
#include "source/sales/SalesSaveData.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "testsupport/JsonTesting.h"
#include "testsupport/LocalBackendServer.h"
#include "zcs/payment/PaymentProviderFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Crosslane_Legacy;
using namespace Kelvane::Crosslane_Legacy::Hivelet;

// The no-connection popup is made by name: this links its class in.
Engine::Object* MakeNoConnectionScreen()
{
    return new NoConnectionScreen();
}

namespace {

// Backend routes that the tests break with addFault or count with requestCount.
const char* const kWalletPath = "/wallet/3.0/state";
const char* const kConsumePath = "/wallet/3.0/consume";
const char* const kCatalogPath = "/apcatalog/1/apps/app/providers/iOSStore/products";

// Three packs, so the catalogue indices are 0 to 2 and the reward product gets 3. Only gold_pack_4
// has bonuses, which lets one purchase check the gold, the lives and the powerups together.
const char* const kShop = R"({"updatedAt": 2, "shop": {"iaps": [
    {"id": "gold_pack_1", "gold": 100},
    {"id": "gold_pack_2", "gold": 550},
    {"id": "gold_pack_4", "gold": 2500, "bonus": [{"id": "unlimitedLives", "duration": 3600},
                                                 {"id": "fireball", "number": 5}]}],
  "layout": {"slot_standard": ["gold_pack_1", "gold_pack_2", "gold_pack_4"]}}})";

// An application without a window. It has to exist before the helper is made, because
// InAppPurchaseHelper finds the purchase component through the current application.
struct ShopApplication : Engine::Application {
    ShopApplication() : Application("purchase road test") {}
    Engine::Window* CreateWindow() override { return nullptr; }
};

// The payment service whose initialisations are counted.
class CountedPaymentService : public HiveletPaymentServiceCpp {
public:
    CountedPaymentService() : HiveletPaymentServiceCpp(0, "kelvane.bundle", "") {}
    PaymentCallResult Initialise(int32_t _backend, const std::string& _id, const std::string& _text) override
    {
        // Counted before the real call, so an attempt that fails counts as well.
        ++initialisations;
        return HiveletPaymentServiceCpp::Initialise(_backend, _id, _text);
    }
    int initialisations = 0;
};

// The analytics events and the purchase component's signals, as they came.
struct Heard : Crosslane_Legacy::SignalListener {
    void OnEvent(const std::string& _name, const ClientSideAnalytics::Parameters& _parameters)
    {
        // The two vectors grow together: events[i] holds the parameters of names[i].
        names.push_back(_name);
        events.push_back(_parameters);
    }
    void OnPurchased(ProductInfo* _product) { purchased.push_back(_product->m_storeId.CStr()); }
    // The value of _key in the last event called _name; empty when none.
    std::string Last(const std::string& _name, const std::string& _key) const
    {
        // Testing i before decrementing it lets an unsigned index run from the newest event down
        // to 0. An event of that name without the key is passed over, and the search goes on to an
        // older one.
        for (size_t i = names.size(); i-- > 0;) {
            if (names[i] != _name)
                continue;
            for (const auto& [key, value] : events[i])
                if (key == _key)
                    return value;
        }
        return {};
    }
    size_t Count(const std::string& _name) const { return std::count(names.begin(), names.end(), _name); }

    std::vector<std::string> names;
    std::vector<ClientSideAnalytics::Parameters> events;
    std::vector<std::string> purchased;
};

// Sets up a fresh player, a store in a temporary folder, the payment service and the analytics,
// all against the local backend. A test calls StartShop to make the components, waits with Frames
// for what should happen, and uses Settle to give unwanted repeats time to show. The services and
// the store outlive the application, so a test can restart the shop by itself.
class PurchaseRoadTest : public KitFixture {
protected:
    void SetUp() override
    {
        {
            // The registry, the pending results and the player outlive a single test, so each is
            // cleared here. The inner block destroys the accessor before the rest of the setup
            // runs.
            util::RegistryAccessor accessor;
            util::RegistryAccessor::getRegistry().erase("com.zumel.wallet");
        }
        InAppPurchase::s_pendingPurchaseResults.clear();
        ProgressLogic::GetInstance().ResetPlayer();
        Kelvane::Store::Settings settings;
        settings.dataFolder = m_folders.Root().string();
        // The store gets the local backend's own key, so both sides agree on the receipts.
        settings.receiptKey = testsupport::LocalBackendServer::kStoreKey;
        // With this delay the store approves purchases by itself. The tests that open their own
        // store leave it unset and answer for the store by hand.
        settings.approveDelay = std::chrono::milliseconds(1);
        m_store = std::make_unique<Kelvane::Store::Store>(settings);
        Kelvane::Store::Store::SetShared(m_store.get());
        KitFixture::SetUp();
        const httplib::Result broker =
            backend().client()->Put("/_control/broker", R"({"receiptStatuses":[]})", "application/json");
        ASSERT_TRUE(broker && broker->status == 204);
        m_player = installNewPlayer();
        m_payment = new CountedPaymentService;
        ServiceManager::GetInstance()->AddService(m_payment);
        // The events go to a file in the temporary folder, which AppEventLines reads back. The
        // service is given the object by reference, so the fixture keeps it.
        m_appEvents = std::make_unique<Platform::AppEvents>((m_folders.Root() / "app_events.jsonl").string());
        ServiceManager::GetInstance()->AddService(new Analytics::FacebookAnalyticsServiceIos(*m_appEvents));
        // The shipped settings, in the bundle.
        Engine::Testing::TempFolders::Put(m_folders.Bundle() / "remoteSettings.default", kShop);
        ServiceManager::GetInstance()->AddService(new RemoteSettingsService("remoteSettings.default", "remotesettings.dat"));
        ClientSideAnalytics::GetInstance().eventSent.Connect({&m_heard, &Heard::OnEvent});
    }
    void TearDown() override
    {
        // The analytics object is a singleton that outlives the fixture, so it must let go of
        // m_heard before m_heard is destroyed.
        ClientSideAnalytics::GetInstance().eventSent.Disconnect({&m_heard, &Heard::OnEvent});
        // The components go first, while the services and the store they work with still exist.
        m_app.reset();
        Hud::GetInstance().Reset();
        KitFixture::TearDown();
        // The shared pointer is cleared before the store is destroyed, so it does not point to a
        // dead store.
        Kelvane::Store::Store::SetShared(nullptr);
        m_store.reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }

    // The shop's components as the application adds them; the gold purchaser only when asked.
    void StartShop(bool _withGoldPurchaser)
    {
        m_app = std::make_unique<ShopApplication>();
        m_purchases = new InAppPurchase();
        m_app->AddComponent(m_purchases);
        m_purchases->m_onProductPurchased.Connect({&m_heard, &Heard::OnPurchased});
        m_helper = new InAppPurchaseHelper();
        m_app->AddComponent(m_helper);
        if (_withGoldPurchaser) {
            m_gold = new GoldPurchaser();
            m_app->AddComponent(m_gold);
        }
    }

    // Frames of the kit and the application until the condition holds.
    template <class Condition>
    bool Frames(Condition _condition)
    {
        // The component is updated once per kit frame, before the condition is checked. Calling
        // framesUntil directly leaves the component's update out, which the retry and reconnection
        // tests rely on.
        return framesUntil([&] {
            m_purchases->Update();
            return _condition();
        });
    }
    bool StoreReady()
    {
        return Frames([&] { return m_purchases->IsStoreReady(); });
    }
    // A few more frames, for what should not happen.
    void Settle(int _frames = 60)
    {
        // By default 60 frames pass 960 ms to the services but take only about 120 ms of real
        // time. The sleep leaves the local backend time to answer between frames.
        for (int i = 0; i < _frames; ++i) {
            ServiceManager::GetInstance()->UpdateAll(16);
            m_purchases->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The cast is unchecked and holds only while the component's handler is a
    // PurchaseHandlerHivelet.
    PurchaseHandlerHivelet& Handler() { return static_cast<PurchaseHandlerHivelet&>(*m_purchases->GetHandler()); }
    // Looked up on each call, so it gives the new player after a ResetPlayer. A reference kept
    // from before the reset must not be used.
    TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }
    std::vector<std::string> AppEventLines() const
    {
        // The file is read anew each time, one event per line. When nothing was written the result
        // is empty, which is how a test shows that no checkout started.
        std::ifstream file(m_appEvents->GetPath());
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }
    std::string AddVoucher(const std::string& _productId)
    {
        // Puts a purchase voucher straight into the current player's wallet, with no store
        // transaction behind it. An empty answer means the backend did not take it.
        const std::optional<std::string> answer = backend().controlPost(
            "/_control/vouchers", R"({"player":")" + m_player->GetCurrentPlayer().GetId() +
                                      R"(","provider":"iOSStore","sourceType":"purchase","productId":")" + _productId + "\"}");
        return answer ? *answer : std::string();
    }

    // Declared first and so destroyed last: the store and the event file live in these folders.
    Engine::Testing::TempFolders m_folders;
    std::unique_ptr<Kelvane::Store::Store> m_store;
    std::shared_ptr<SessionServiceCpp> m_player;
    CountedPaymentService* m_payment = nullptr; // owned by the registry
    std::unique_ptr<Platform::AppEvents> m_appEvents;
    Heard m_heard;
    std::unique_ptr<ShopApplication> m_app;
    InAppPurchase* m_purchases = nullptr;    // owned by the application
    InAppPurchaseHelper* m_helper = nullptr; // owned by the application
    GoldPurchaser* m_gold = nullptr;         // owned by the application
};

// Follows one purchase from BuyProduct to the consumed voucher. No gold purchaser is added, so
// nothing claims the result and it has to end up in the pending queue.
TEST_F(PurchaseRoadTest, ABoughtPackIsConsumedAndCreditedOnceWithItsBonusesAndQueuedWhenUnclaimed)
{
    StartShop(false);
    ASSERT_TRUE(StoreReady());
    ProductInfo* pack = m_purchases->FindProduct("gold_pack_4");
    ASSERT_NE(pack, nullptr);
    EXPECT_TRUE(pack->m_hasStoreInfo);
    EXPECT_EQ(pack->m_name, "Chest of Gold");
    EXPECT_EQ(pack->m_priceText, "$19.99");
    EXPECT_EQ(pack->m_currencyCode, "USD");
    const int32_t gold = Player().GetGold();
    const size_t transactions = Player().GetTokenTransactions().GetTransactions().size();

    // The packs take 0 to 2 and the reward product 3, so index 7 is free.
    EXPECT_FALSE(m_purchases->BuyProduct(7, "Purchase Gold Screen")) << "no product at that index";
    ASSERT_TRUE(m_purchases->BuyProduct(pack->m_index, "Purchase Gold Screen"));
    ASSERT_TRUE(Frames([&] { return !m_heard.purchased.empty(); }));
    // A voucher's id stays in the profile until its consume is confirmed, so an empty record means
    // the whole round trip has ended. The extra frames after it would reveal a second credit.
    ASSERT_TRUE(Frames([&] { return Player().GetCreditedVouchers().empty(); })) << "the consume confirmed";
    Settle();

    EXPECT_EQ(m_heard.purchased, std::vector<std::string>{"gold_pack_4"}) << "credited once";
    EXPECT_EQ(Player().GetGold(), gold + 2500);
    // The gold makes one token transaction; the two bonuses add none.
    EXPECT_EQ(Player().GetTokenTransactions().GetTransactions().size(), transactions + 1);
    EXPECT_TRUE(Player().GetLivesInventory().IsUnlimitedLivesActive());
    EXPECT_EQ(Player().GetPowerups().GetPowerupCount(6), 5u);
    // Gold first, then the bonuses in their order.
    const auto at = [&](const char* _name) {
        // Gives the position of an event's first occurrence, so a smaller value means it was sent
        // earlier.
        return std::find(m_heard.names.begin(), m_heard.names.end(), _name) - m_heard.names.begin();
    };
    EXPECT_LT(at("iap_made"), at("currency_gain"));
    EXPECT_LT(at("currency_gain"), at("unlimited_lives_claimed"));
    EXPECT_LT(at("unlimited_lives_claimed"), at("item_gain"));
    EXPECT_EQ(m_heard.Last("iap_made", "origin_element"), "Purchase Gold Screen");
    EXPECT_EQ(m_heard.Last("iap_made", "price"), "19.99");

    ASSERT_EQ(InAppPurchase::s_pendingPurchaseResults.size(), 1u);
    const PendingPurchaseResult pending = InAppPurchase::s_pendingPurchaseResults[0];
    EXPECT_EQ(pending.m_product, pack);
    EXPECT_TRUE(pending.m_succeeded);
    EXPECT_FALSE(pending.m_donation);
    const std::vector<std::string> social = AppEventLines();
    // One line for the checkout when buying starts, one for the completed purchase with its
    // currency.
    ASSERT_EQ(social.size(), 2u);
    EXPECT_NE(social[0].find("fb_mobile_initiated_checkout"), std::string::npos) << social[0];
    EXPECT_NE(social[1].find(R"("currency":"USD")"), std::string::npos) << social[1];
}

// Checks that the credit and the voucher id are saved together: after the restart the voucher
// comes in from the wallet again, and the id in the profile is what prevents a second credit.
TEST_F(PurchaseRoadTest, AVoucherCreditedBeforeARestartIsConsumedButNotCreditedAgain)
{
    // The consume does not reach the backend: the voucher is still in the wallet at the next start.
    backend::Fault lost;
    // Only the status is set. The fault must not last, because the consume after the restart has
    // to get through.
    lost.status = 500;
    ASSERT_TRUE(backend().addFault(kConsumePath, lost));
    StartShop(false);
    ASSERT_TRUE(StoreReady());
    ASSERT_TRUE(m_purchases->BuyProduct(m_purchases->FindProduct("gold_pack_2")->m_index, "Purchase Gold Screen"));
    ASSERT_TRUE(Frames([&] { return !m_heard.purchased.empty(); }));
    Settle();
    const int32_t credited = Player().GetGold();
    // The gold is credited, but the id stays on record because the consume was not confirmed.
    ASSERT_EQ(Player().GetCreditedVouchers().size(), 1u);

    // A restart: new components over the profile read back from its file.
    m_app.reset();
    // Dropping the player makes the next access load the profile from its file, so equal gold
    // shows that the credit had been saved.
    ProgressLogic::GetInstance().ResetPlayer();
    ASSERT_EQ(Player().GetGold(), credited);
    StartShop(false);
    ASSERT_TRUE(StoreReady());
    ASSERT_TRUE(Frames([&] { return Player().GetCreditedVouchers().empty(); }));
    Settle();
    // m_heard belongs to the fixture and still holds the purchase from before the restart; a
    // second credit would make this 2.
    EXPECT_EQ(m_heard.purchased.size(), 1u);
    EXPECT_EQ(Player().GetGold(), credited);
}

// Drives the retry countdown by hand. Component updates and kit frames are run separately, to show
// that only the component's updates bring the countdown down and that the fetch comes exactly when
// it reaches 0.
TEST_F(PurchaseRoadTest, AFailedWalletFetchIsRetriedOnceItsFramesReachThirtySeconds)
{
    StartShop(false);
    ASSERT_TRUE(StoreReady());
    // The wallet requests of the start have to finish first, or they would meet the fault or
    // disturb the count taken below.
    Settle();
    backend::Fault down;
    down.drop = true;
    // Unlike the single lost consume above, this fault has to stay, since the retry must fail as
    // well.
    down.times = 0;
    ASSERT_TRUE(backend().addFault(kWalletPath, down));
    ASSERT_EQ(m_payment->FetchWallet(), PaymentCallResult::Started);
    // The kit's frames alone: the countdown runs only in the component's updates.
    ASSERT_TRUE(framesUntil([&] { return Handler().GetVoucherRetryMs() == PurchaseHandlerHivelet::kWalletRetryMs; }));
    const int64_t fetched = backend().requestCount(kWalletPath);

    // 16 ms frames: 1874 of them leave 16 ms, the next one fetches.
    for (int frame = 0; frame < 1874; ++frame)
        m_purchases->Update();
    // 1874 frames of 16 ms make 29984 of the 30000 ms.
    EXPECT_EQ(Handler().GetVoucherRetryMs(), 16);
    // Kit frames alone send no new request, however many pass.
    for (int i = 0; i < 40; ++i) {
        ServiceManager::GetInstance()->UpdateAll(16);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(backend().requestCount(kWalletPath), fetched);
    // The 1875th update takes the last 16 ms and starts the fetch. The request reaches the backend
    // during the kit frames that follow.
    m_purchases->Update();
    EXPECT_EQ(Handler().GetVoucherRetryMs(), 0);
    EXPECT_TRUE(framesUntil([&] { return backend().requestCount(kWalletPath) > fetched; }));
    // Failing again, it waits again.
    EXPECT_TRUE(framesUntil([&] { return Handler().GetVoucherRetryMs() == PurchaseHandlerHivelet::kWalletRetryMs; }));
}

// The ledger goes by voucher id and not by product, so two vouchers of the same pack are two
// credits. The second half closes a store that had started well.
TEST_F(PurchaseRoadTest, TwoVouchersOfOneProductCreditTwiceAndAStoreReportOtherThanReadyClosesIt)
{
    StartShop(false);
    ASSERT_TRUE(StoreReady());
    Settle();
    const int32_t gold = Player().GetGold();
    ASSERT_FALSE(AddVoucher("gold_pack_1").empty());
    ASSERT_FALSE(AddVoucher("gold_pack_1").empty());
    // The vouchers were added behind the game's back, so the wallet has to be fetched for them to
    // arrive.
    ASSERT_EQ(m_payment->FetchWallet(), PaymentCallResult::Started);
    ASSERT_TRUE(Frames([&] { return m_heard.purchased.size() == 2; }));
    // Two credits of 100 gold each.
    EXPECT_EQ(Player().GetGold(), gold + 200);

    PaymentResult failed{1, "store gone"};
    // The signal is emitted by hand with a result other than success. From then on BuyProduct
    // refuses even a product it knows.
    m_payment->InitialisationSignal.Emit(1, &failed);
    EXPECT_FALSE(m_purchases->IsStoreReady());
    EXPECT_FALSE(m_purchases->BuyProduct(m_purchases->FindProduct("gold_pack_1")->m_index, "Purchase Gold Screen"));
}

TEST_F(PurchaseRoadTest, TheHandlerIsInitialisedOncePerReturnOnlineAndNotDuringALevel)
{
    // The store's catalog cannot be read, so the payment service never starts and
    // each initialisation of the handler asks it again.
    backend::Fault down;
    down.drop = true;
    down.times = 0;
    ASSERT_TRUE(backend().addFault(kCatalogPath, down));
    // Waits for the current attempt to end. Only kit frames are used, because an update of the
    // component could start another attempt and spoil the count.
    const auto failed = [&] { return framesUntil([&] { return !m_payment->IsInitialising(); }); };
    // Starting offline makes the later switch to WiFi a return online.
    m_connectivity->live = eConnectionNone;
    m_connectivity->Refresh();
    StartShop(false);
    ASSERT_TRUE(failed());
    // The count after the start is the base, so the checks below do not depend on how many
    // attempts the start takes.
    const int started = m_payment->initialisations;
    EXPECT_FALSE(m_purchases->IsStoreReady());

    // A level is played: the change of connection waits until it ends.
    Hud::GetInstance().SetCurrentScreen(nullptr, Hud::kGameScreenId);
    m_connectivity->live = eConnectionWiFi;
    m_connectivity->Refresh();
    // The component sees the new connection here, but with the game screen current it must not
    // initialise the handler yet.
    m_purchases->Update();
    EXPECT_EQ(m_payment->initialisations, started);
    // With another screen current the level is over, and the next update makes up for the change
    // that was held back.
    Hud::GetInstance().SetCurrentScreen(nullptr, 13);
    m_purchases->Update();
    ASSERT_TRUE(failed());
    // A further update with the same connection must not start another attempt.
    m_purchases->Update();
    EXPECT_EQ(m_payment->initialisations, started + 1) << "once for the change";

    m_connectivity->live = eConnectionNone;
    m_connectivity->Refresh();
    // The component has to see the offline state in an update of its own; only then does the next
    // WiFi state count as a new return, the second in this test.
    m_purchases->Update();
    m_connectivity->live = eConnectionWiFi;
    m_connectivity->Refresh();
    m_purchases->Update();
    EXPECT_EQ(m_payment->initialisations, started + 2);
}

// Covers the gold purchaser on top of the component: the refusal offline, the origin kept for each
// purchase, which results it claims, and the popup when the store is closed.
TEST_F(PurchaseRoadTest, TheGoldPurchaserStopsOfflineAndReportsEachPurchaseWithItsOwnOrigin)
{
    StartShop(true);
    ASSERT_TRUE(StoreReady());
    Settle();
    ProductInfo* small = m_purchases->FindProduct("gold_pack_1");
    ProductInfo* large = m_purchases->FindProduct("gold_pack_2");

    m_connectivity->live = eConnectionNone;
    m_connectivity->Refresh();
    // The refusal comes before anything is reported: no purchase_start event and no checkout line,
    // only the popup.
    EXPECT_FALSE(m_gold->Purchase(small, GoldPurchaser::kOriginGoldScreen));
    ASSERT_NE(Hud::GetInstance().GetTopScreen(), nullptr);
    EXPECT_EQ(Hud::GetInstance().GetTopScreen()->GetClass()->GetName(), "NoConnectionScreen");
    // The popup is removed so that the top screen checked at the end is the one from the last
    // refusal.
    Hud::GetInstance().PopScreen(true);
    EXPECT_EQ(m_heard.Count("purchase_start"), 0u);
    EXPECT_TRUE(AppEventLines().empty()) << "no checkout was started";
    m_connectivity->live = eConnectionWiFi;
    m_connectivity->Refresh();

    // Both bought before either result: each success carries its own screen.
    ASSERT_TRUE(m_gold->Purchase(small, GoldPurchaser::kOriginGoldScreen));
    ASSERT_TRUE(m_gold->Purchase(large, GoldPurchaser::kOriginSalePromotion));
    ASSERT_TRUE(Frames([&] { return m_heard.Count("purchase_success") == 2; }));
    std::vector<std::pair<std::string, std::string>> successes;
    // Collects pack and location from each success. The pairs are sorted afterwards, because the
    // two results may arrive in either order.
    for (size_t i = 0; i < m_heard.names.size(); ++i) {
        if (m_heard.names[i] != "purchase_success")
            continue;
        std::string location, pack;
        for (const auto& [key, value] : m_heard.events[i]) {
            if (key == "purchase_location")
                location = value;
            if (key == "pack_id")
                pack = value;
        }
        successes.emplace_back(pack, location);
    }
    std::sort(successes.begin(), successes.end());
    EXPECT_EQ(successes, (std::vector<std::pair<std::string, std::string>>{
                             {"gold_pack_1", GoldPurchaser::kOriginGoldScreen},
                             {"gold_pack_2", GoldPurchaser::kOriginSalePromotion}}));
    EXPECT_TRUE(InAppPurchase::s_pendingPurchaseResults.empty()) << "the purchaser claimed both";
    // Both purchases are counted, yet the first-purchase event below is sent once only.
    EXPECT_EQ(Player().NumberOfPurchaseMade, 2);
    const std::vector<std::string> social = AppEventLines();
    EXPECT_EQ(std::count_if(social.begin(), social.end(),
                            [](const std::string& _line) { return _line.find("First Purchase") != std::string::npos; }),
              1);

    // A success at a stage the product is not credited at is reported but not claimed.
    struct Relayed : Crosslane_Legacy::SignalListener {
        void On(ProductInfo*, int32_t _stage) { stages.push_back(_stage); }
        std::vector<int32_t> stages;
    } relayed;
    m_gold->GetSucceededSignal().Connect({&relayed, &Relayed::On});
    bool handled = false;
    // The handler is called directly, with no purchase behind it. An unclaimed success still
    // reaches the relayed signal and adds a third purchase_success to the two before.
    m_gold->OnPurchaseSucceeded(small, 1, &handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(relayed.stages, std::vector<int32_t>{1});
    EXPECT_EQ(m_heard.Count("purchase_success"), 3u);

    // A failure at the credit stage is claimed, shown or not, so the map's queue never shows it
    // again; at another stage it is left to the queue.
    for (const int32_t stage : {small->m_creditStage, small->m_creditStage + 1}) {
        // Reset for each stage, since the previous pass may have left it true.
        handled = false;
        m_gold->OnPurchaseFailed(small, stage, 1, &handled);
        EXPECT_EQ(handled, stage == small->m_creditStage) << "stage " << stage;
    }
    // Claimed or not, each of the two failures is reported.
    EXPECT_EQ(m_heard.Count("purchase_failed"), 2u);

    // A purchase the store does not take shows the store's error popup.
    PaymentResult failed{1, "store gone"};
    m_payment->InitialisationSignal.Emit(1, &failed);
    // The connection is back by now, so the refusal comes from the closed store and shows a
    // different popup than the offline one.
    EXPECT_FALSE(m_gold->Purchase(small, GoldPurchaser::kOriginGoldScreen));
    Engine::Screen* top = Hud::GetInstance().GetTopScreen();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetClass()->GetName(), "StoreConnectionErrorScreen");
}

TEST_F(PurchaseRoadTest, AStoreFailureIsReportedAsCancelledAndQueuedWithTheFailedLook)
{
    // The store side waits for the test to answer.
    Kelvane::Store::Settings settings;
    settings.dataFolder = (m_folders.Root() / "manual").string();
    settings.receiptKey = testsupport::LocalBackendServer::kStoreKey;
    std::filesystem::create_directories(settings.dataFolder);
    m_store = std::make_unique<Kelvane::Store::Store>(settings);
    Kelvane::Store::Store::SetShared(m_store.get());
    // The observer is started again, now for the store that has just been shared.
    zcs::payment::startStoreObserver();
    StartShop(false);
    ASSERT_TRUE(Frames([&] {
        // Answered in each frame, because the products request goes out at some point during these
        // frames and this store does not reply by itself.
        m_store->AnswerProductsRequests();
        return m_purchases->IsStoreReady();
    }));
    ProductInfo* pack = m_purchases->FindProduct("gold_pack_1");
    ASSERT_TRUE(m_purchases->BuyProduct(pack->m_index, "Purchase Gold Screen"));
    // Tried once per frame until the store has a purchase to complete.
    ASSERT_TRUE(Frames([&] { return m_store->CompletePurchase(Kelvane::Store::TransactionState::Failed); }));
    ASSERT_TRUE(Frames([&] { return m_heard.Count("iap_failed") == 1; }));
    EXPECT_EQ(m_heard.Last("iap_failed", "iap_product_id"), "gold_pack_1");
    const std::vector<std::string> social = AppEventLines();
    ASSERT_FALSE(social.empty());
    // The checkout line comes first, so the cancellation is the last one.
    EXPECT_NE(social.back().find("Purchase Canceled"), std::string::npos) << social.back();
    ASSERT_EQ(InAppPurchase::s_pendingPurchaseResults.size(), 1u);
    EXPECT_FALSE(InAppPurchase::s_pendingPurchaseResults[0].m_succeeded);
    EXPECT_EQ(InAppPurchase::s_pendingPurchaseResults[0].m_code, 1);
    EXPECT_TRUE(m_heard.purchased.empty());

    // A failed restore carries a text, not a purchase: logged, and nothing is queued for it.
    ASSERT_TRUE(m_purchases->GetHandler()->RestorePurchases());
    // The capture starts before the restore fails, so that the logged line falls into it.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Frames([&] { return m_store->FailRestore("no network"); }));
    Settle(20);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("restore failed: "), std::string::npos) << log;
    // The one entry left is the failed purchase from above.
    EXPECT_EQ(InAppPurchase::s_pendingPurchaseResults.size(), 1u);
}

// The store's folder and the saved profile are what survive the restart. The purchase is still
// unfinished when the game ends, so the credit can only come from the second run.
TEST_F(PurchaseRoadTest, APurchaseLeftInTheStoresQueueAtARestartIsCreditedOnce)
{
    // A store that answers only when the test plays its side, keeping its queue in its folder.
    Kelvane::Store::Settings settings;
    settings.dataFolder = (m_folders.Root() / "queue").string();
    settings.receiptKey = testsupport::LocalBackendServer::kStoreKey;
    std::filesystem::create_directories(settings.dataFolder);
    const auto openStore = [&] {
        // Unshared first, because the assignment below destroys the old store. Both stores use the
        // same folder, so the second one finds the queue the first one left.
        Kelvane::Store::Store::SetShared(nullptr);
        m_store = std::make_unique<Kelvane::Store::Store>(settings);
        Kelvane::Store::Store::SetShared(m_store.get());
        zcs::payment::startStoreObserver();
    };
    const auto storeReady = [&] {
        return Frames([&] {
            m_store->AnswerProductsRequests();
            return m_purchases->IsStoreReady();
        });
    };
    openStore();
    StartShop(false);
    ASSERT_TRUE(storeReady());
    ASSERT_TRUE(m_purchases->BuyProduct(m_purchases->FindProduct("gold_pack_1")->m_index, "Purchase Gold Screen"));
    // It is enough that the store holds the transaction; nothing completes it before the restart.
    ASSERT_TRUE(Frames([&] { return !m_store->GetTransactions().empty(); }));

    // The game ends while the store still holds the purchase.
    m_app.reset();
    // The payment service belongs to the registry and outlives the application, so it is shut down
    // here for the next start to begin anew.
    m_payment->Shutdown();
    ProgressLogic::GetInstance().ResetPlayer();
    // Read from the reloaded profile before the credit, which makes it the base for the check at
    // the end.
    const int32_t gold = Player().GetGold();

    // The next start: the store completes the purchase it kept, and it is credited once.
    openStore();
    StartShop(false);
    ASSERT_TRUE(storeReady());
    ASSERT_TRUE(Frames([&] { return m_store->CompletePurchase(Kelvane::Store::TransactionState::Purchased); }));
    ASSERT_TRUE(Frames([&] { return !m_heard.purchased.empty(); }));
    Settle(100);
    EXPECT_EQ(m_heard.purchased, std::vector<std::string>{"gold_pack_1"});
    EXPECT_EQ(Player().GetGold(), gold + 100);
}

} // namespace

// The game's side of the sales for the shop: a fixed clock and the player's record; no art.
struct ShopSalesHost : ISalesHost {
    // Registers itself for its own lifetime, so a test only has to declare one before the sales
    // need it.
    ShopSalesHost() { ISalesHost::Set(this); }
    ~ShopSalesHost() { ISalesHost::Set(nullptr); }
    // This clock lies inside the test's sale, which runs from 1999000 to 2000500 and so has 500
    // seconds left.
    uint32_t GetNow() override { return 2'000'000; }
    SalesSaveData* GetSalesSaveData() override { return &ProgressLogic::GetInstance().GetPlayer()->GetSalesSaveData(); }
    uint32_t GetLevelReached() override { return 1; }
    void SavePlayer() override {}
    bool IsSalePackLoaded(int32_t) override { return false; }
    void EnableSalePack(int32_t) override {}
    void LoadSalePack(int32_t) override {}
    void UnloadSalePack(int32_t) override {}
};

TEST_F(PurchaseRoadTest, ASaleChangesTheCatalogueAndItsPurchasesAreRecordedWithTheSale)
{
    ShopSalesHost host;
    // Applied before the components exist, so that the sales are in the settings when SalesManager
    // is initialised.
    ServiceManager::GetInstance()->GetService<RemoteSettingsService>()->ApplyABSettings(Kelvane::Fizzgrove::Testing::Parse(R"(
        {"settingsList": [{"SalesData": {"Sales_StoreWide": [{"SaleName": "big", "SaleHash": 77,
            "StartUnixTimeStamp": 1999000, "EndUnixTimeStamp": 2000500,
            "SaleItems": [{"Type": 0, "IAP_ID": "gold_pack_1", "IncreasedCoins": 150},
                          {"Type": 2, "Sale_IAP_ID": "gold_pack_2", "ShowOnGoldPurchaseScreen": false}]}]}}]})"));
    // As the application makes them: the sales between the purchase component and the catalogue.
    m_app = std::make_unique<ShopApplication>();
    m_purchases = new InAppPurchase();
    m_app->AddComponent(m_purchases);
    auto* sales = new SalesManager();
    m_app->AddComponent(sales);
    // The sales must be ready before the helper is made, because its constructor registers the
    // products and then applies the sales to them.
    sales->Initialise();
    m_helper = new InAppPurchaseHelper();
    m_app->AddComponent(m_helper);
    m_gold = new GoldPurchaser();
    m_app->AddComponent(m_gold);
    ASSERT_TRUE(StoreReady());
    Settle();

    ProductInfo* small = m_purchases->FindProduct("gold_pack_1");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->m_amount, 150);
    // 150 gold instead of 100 is half as much again, hence 50.
    EXPECT_EQ(small->m_salePercent, 50);
    EXPECT_EQ(small->m_saleName, "big");
    // The second item names this pack through Sale_IAP_ID, and that alone ties it to the sale.
    // gold_pack_4 is in no item and keeps an empty sale name.
    EXPECT_EQ(m_purchases->FindProduct("gold_pack_2")->m_saleName, "big");
    EXPECT_EQ(m_purchases->FindProduct("gold_pack_4")->m_saleName, "");
    EXPECT_TRUE(m_helper->IsShopReady()) << "the promoted item is not shown on the gold shop";

    ASSERT_TRUE(m_gold->Purchase(small, GoldPurchaser::kOriginGoldScreen));
    ASSERT_TRUE(Frames([&] { return m_heard.Count("purchase_success") == 1; }));
    // The purchase is counted under the sale's SaleHash, 77.
    EXPECT_EQ(Player().GetSalesSaveData().GetSalePurchaseCount(77), 1u);
    EXPECT_EQ(m_heard.Last("iap_made", "offer"), "1");
    // The time left on the fixed clock: 2000500 less 2000000.
    EXPECT_EQ(m_heard.Last("iap_made", "offer_timer"), "500");
}
