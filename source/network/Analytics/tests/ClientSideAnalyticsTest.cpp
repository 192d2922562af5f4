// The client analytics builder: every event's keys in order and its kind, the remote
// override, the game modes, the session bookkeeping and the social values, as the kit's
// analytics service receives them.
#include "crosslane/Analytics/AnalyticsService.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/Questbook/Questbook.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/tests/WinStreakTesting.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/state/LocalDataStore.h"
#include "tarnel/modules/lang/Analytics.h"
#include "testsupport/AnalyticsCapture.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Crosslane_Legacy;

namespace {

using Keys = std::vector<std::string>;

// The 21 parameters that come first in an event, in the order the builder writes them. OwnKeys
// compares the front of each event it checks with this list, so adding, dropping or moving a
// common parameter must be matched here.
const Keys kCommonKeys = {"session_id",          "game_mode",          "level_pack",        "level",
                          "level_attempts",      "level_wins",         "level_losses",      "level_quits",
                          "level_max",           "bal_coins",          "bal_boost_rainbows", "bal_boost_eagles",
                          "bal_boost_fireballs", "bal_boost_crushers", "bal_life",          "cap_life",
                          "friend_count",        "fb_logged",          "current_rank",      "fb_id",
                          "bal_feather"};

// The kit's service as the backend road takes it: each event goes on to the cloud
// analytics' listeners.
class RoadAnalyticsService : public AnalyticsService {
public:
    RoadAnalyticsService() : AnalyticsService("analytics test") {}
    // Reached when the queue is flushed, not when an event is sent. The map sorts its keys, so the
    // order of parameters is lost on this road; tests about order read the queue instead.
    void LogToBackend(const Event& _event) override
    {
        std::map<std::string, std::string> parameters;
        // A parameter may hold several values in the kit; just the first goes on, and a parameter
        // without values arrives as an empty text.
        for (const auto& [key, values] : _event.GetParams())
            parameters[key] = values.empty() ? "" : values.front();
        lang::analytics::logEvent(_event.GetName(), parameters);
    }
};

// The smallest application the tests can run under: it opens no window and serves as the host to
// which tests add the event service and the daily quests.
struct AnalyticsApplication : Engine::Application {
    AnalyticsApplication() : Application("analytics test") {}
    Engine::Window* CreateWindow() override { return nullptr; }
};

// Runs the real builder against a kit whose queue can be inspected. A test calls the singleton,
// then reads the result with Last, Value, OwnKeys or Queued. GoogleTest makes a new fixture object
// for each test, but the singletons behind it live on, so SetUp and TearDown have to put their
// state back.
class ClientSideAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgressLogic::GetInstance().ResetPlayer();
        MapDescription* map = ProgressLogic::GetInstance().GetWorldDataModel().GetMap(kMainMapId);
        // Map 1 gets levels 1 to 20, which covers the levels the tests look up or ask about there,
        // such as 4, 5, 6 and 9.
        for (uint32_t level = 1; level <= 20; ++level)
            map->AddLevel(level, 1);
        // m_settings is still null at this point, so this call just writes the file and skips the
        // reload. It has to come before the service that is given the same file name is created.
        WriteSettings(R"({"updatedAt": 1})");
        ServiceManager::GetInstance()->AddService(
            m_settings = new RemoteSettingsService("remoteSettings.default", "remotesettings.dat"));
        // The service manager holds both services until TearDown destroys it; m_settings and m_kit
        // are plain pointers for the tests' use and must not be deleted here.
        ServiceManager::GetInstance()->AddService(m_kit = new RoadAnalyticsService());
        // The hook is a plain function pointer, so the lambda can't capture the fixture. That is
        // why s_inLevel is static, and why it must be set back to false for each test.
        ClientSideAnalytics::s_isGameScreenShown = [] { return s_inLevel; };
        s_inLevel = false;
    }
    void TearDown() override
    {
        // The hook and the level last set belong to the class and its one instance, not to the
        // fixture, so they would carry over into the next test if they were not cleared.
        ClientSideAnalytics::s_isGameScreenShown = nullptr;
        ClientSideAnalytics::GetInstance().ClearCurrentLevel();
        ServiceManager::DestroyInstance();
        ProgressLogic::GetInstance().ResetPlayer();
    }

    // Replaces the bundled settings and, once the service exists, makes it load them at once, so a
    // test can change the overrides halfway through. Callers pass a higher "updatedAt" with each
    // new text.
    void WriteSettings(const std::string& _json)
    {
        Engine::Testing::TempFolders::Put(m_folders.Bundle() / "remoteSettings.default", _json);
        if (m_settings != nullptr)
            m_settings->Load();
    }

    // Asks for the player on each call rather than keeping a reference, because tests call
    // ResetPlayer midway and need the profile that is current afterwards.
    static TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }
    ClientSideAnalytics& Analytics() { return ClientSideAnalytics::GetInstance(); }

    // The events the kit has queued, by name, in order.
    std::vector<const AnalyticsService::Event*> Queued(const std::string& _name) const
    {
        // The pointers lead into the kit's own queue, so use them before the next event is sent or
        // the queue is flushed.
        std::vector<const AnalyticsService::Event*> found;
        for (const AnalyticsService::Event& event : m_kit->GetQueue())
            if (event.GetName() == _name)
                found.push_back(&event);
        return found;
    }
    // Needs at least one queued event. When a call is expected to send nothing, compare queue
    // sizes instead, because this would still return the event before it.
    const AnalyticsService::Event& Last() const { return m_kit->GetQueue().back(); }
    // The value of the key in the last event.
    std::string Value(const std::string& _key) const
    {
        for (const auto& [key, values] : Last().GetParams())
            if (key == _key)
                return values.front();
        // The empty text returned below could equal an expected empty value, so the missing key is
        // recorded as a failure of its own.
        ADD_FAILURE() << "no key " << _key << " in " << Last().GetName();
        return "";
    }
    // The last event's own keys: those after the common ones, and the "time" and
    // "installation_id" the kit appends.
    Keys OwnKeys() const
    {
        // Cuts the known front and back off the last event's keys. An event without parameters of
        // its own, such as "level_start", has 21 + 2 = 23 keys and gives an empty list.
        Keys keys;
        for (const auto& [key, values] : Last().GetParams())
            keys.push_back(key);
        EXPECT_GE(keys.size(), kCommonKeys.size() + 2);
        // The common keys are checked here in passing, so each test that asks for the own keys
        // also proves that the front is complete and in order.
        EXPECT_EQ(Keys(keys.begin(), keys.begin() + long(kCommonKeys.size())), kCommonKeys) << Last().GetName();
        return Keys(keys.begin() + long(kCommonKeys.size()), keys.end() - 2);
    }

    // Declared before m_app, so the folders exist before the application is built and are removed
    // after it is destroyed.
    Engine::Testing::TempFolders m_folders;
    AnalyticsApplication m_app;
    RemoteSettingsService* m_settings = nullptr;
    RoadAnalyticsService* m_kit = nullptr;
    static inline bool s_inLevel = false;
};

// A table of one call per event. Each call must queue exactly one event with the expected name,
// kind and own keys; the values are left to the tests below. A new event needs a row here, with
// its keys in the order they are sent.
TEST_F(ClientSideAnalyticsTest, EveryEventCarriesTheCommonKeysThenItsOwnInOrderUnderItsKind)
{
    ClientSideAnalytics& a = Analytics();
    ProductInfo product;
    product.m_storeId = "gold_pack_1";
    product.m_priceText = "€ 1,99 ";
    // The row's own keys exclude the common ones and the two the kit appends, as OwnKeys returns
    // them.
    struct Case {
        const char* name;
        int32_t kind;
        std::function<void()> send;
        Keys own;
    };
    // Captured by reference in the "dlc_download_ended" row, so it must outlive the loop that runs
    // the rows.
    const std::map<std::string, std::string> destinations = {{"a", "/x/a"}};
    const Case cases[] = {
        {"first_launch", 2, [&] { a.FirstLaunch(); }, {}},
        {"forced_update", 1, [&] { a.ForcedUpdate(); }, {}},
        {"cloud_data_conflict", 1, [&] { a.CloudDataConflict(); }, {}},
        {"level_start", 2, [&] { a.LevelStart(); }, {}},
        {"event_progress", 2, [&] { a.EventProgress(5, "Wanted_Pigs", -1, 3, 3, 60); },
         {"event_name", "progress_delta", "current_progress", "max_progress", "time_left", "progress_left"}},
        {"purchase_moves", 1, [&] { a.PurchaseMoves("time", 20); }, {"type", "num_moves_bought"}},
        {"play_on_closed_by_user", 1, [&] { a.PlayOnClosedByUser(); }, {}},
        {"gold_feather_earned", 1, [&] { a.GoldFeatherEarned(); }, {}},
        {"level_bubble_bonuses_received", 1, [&] { a.LevelBubbleBonusesReceived(0, {}); },
         {"load_straight_to_level_active", "loaded_straight_to_level_number", "levels", "bubble_bonuses",
          "time_bonuses"}},
        {"PlayerHasExceededAllowedPowerups", 1, [&] { a.PlayerHasExceededAllowedPowerups(); }, {}},
        {"tutorial_step", 2, [&] { a.TutorialStep("aim", 3); }, {"step_number", "step_name", "tutorial_version"}},
        {"currency_use", 2, [&] { a.CurrencyUse("gold", "gate_unlock", 10, 1); },
         {"currency", "amount_cur", "amount_item", "action", "action_sub", "location"}},
        {"currency_gain", 2, [&] { a.CurrencyGain("gold", "give_back", 10); }, {"currency", "amount_cur", "action"}},
        {"item_gain", 2, [&] { a.PowerupGain(6, "tutorial", 2); }, {"item_name", "amount_item", "action"}},
        {"unlimited_lives_claimed", 1, [&] { a.UnlimitedLivesClaimed(60); }, {"time_remaining"}},
        {"achievement_complete", 2, [&] { a.AchievementComplete("a", "gold", 5); },
         {"ach_name", "ach_reward_type", "ach_reward_quantity"}},
        {"quest_complete", 2, [&] { a.QuestComplete("q", "easy", "gold", 5, 30); },
         {"quest_name", "quest_type", "quest_reward_type", "quest_reward_quantity", "quest_time_taken"}},
        {"daily_bonus_claimed", 2, [&] { a.DailyBonusClaimed("q", "day1", "gold", 5); },
         {"quest_name", "quest_type", "quest_reward_type", "quest_reward_quantity"}},
        {"shop_open", 2, [&] { a.ShopOpen("hud"); }, {"origin_element", "shop_placement"}},
        {"iap_made", 2, [&] { a.IapEvent(product, 0, 0, "r1"); },
         {"iap_receipt_id", "iap_product_id", "iap_category", "iap_previous_purchases", "offer", "offer_timer",
          "origin_element", "shop_placement", "price"}},
        {"purchase_start", 1, [&] { a.PurchaseStart("Purchase Gold Screen", "p"); }, {"purchase_location", "pack_id"}},
        {"purchase_failed", 1, [&] { a.PurchaseFailed("Purchase Gold Screen", "p"); },
         {"purchase_location", "pack_id"}},
        {"social_signup", 2, [&] { a.SocialSignup(); }, {"social_network", "social_id"}},
        {"social_request", 2, [&] { a.SocialRequestMany("life", {"1", "2"}); }, {"action", "requestee_social_id"}},
        {"social_send", 2, [&] { a.SocialSend("life", "1"); }, {"action", "receiver_social_id"}},
        {"social_receive", 2, [&] { a.SocialReceive(4, "1", 3); }, {"action", "social_sender_id", "bal_inbox_lives"}},
        {"social_consume", 2, [&] { a.SocialConsume("life", 3); }, {"action", "bal_inbox_lives"}},
        {"app_rate", 2, [&] { a.AppRate("yes", 1); }, {"app_rate_response", "shown_times"}},
        {"fb_like", 2, [&] { a.FbLike("close", 1); }, {"fb_like_response", "shown_times"}},
        {"event_started", 1, [&] { a.EventStarted("Level_Blast"); }, {"event_type"}},
        {"event_ended", 1, [&] { a.EventEnded("Level_Blast"); }, {"event_type"}},
        {"event_reward_claimed", 1, [&] { a.EventRewardClaimed("Level_Blast", "gold", 5); },
         {"event_type", "item_rewarded", "item_quantity"}},
        {"event_gift_claimed", 1, [&] { a.EventGiftClaimed("Super_Fireball", "12", 1); },
         {"event_type", "item_rewarded", "item_quantity"}},
        {"infinite_level_reward_claimed", 1, [&] { a.InfiniteLevelRewardClaimed("gold", 5); },
         {"item_rewarded", "item_quantity"}},
        {"wanted_pig_position_set", 1, [&] { a.WantedPigPositionSet("pig", 4); }, {"pig_name", "level_number"}},
        {"wanted_pig_escaped", 1, [&] { a.WantedPigEscaped(4); }, {"new_pig_level"}},
        {"screen_viewed", 1, [&] { a.ScreenViewed("screen_mini_event_hub", "close"); },
         {"screen_viewed", "button_used_to_close"}},
        {"show_screen", 1, [&] { a.ShowScreen("daily_bonus_screen"); }, {"screen", "old_screen"}},
        {"close_screen", 1, [&] { a.CloseScreen("daily_bonus_screen"); }, {"screen"}},
        {"ads", 2, [&] { a.Ads("ad_watched", "RewardVideo.ExtraLives"); }, {"action", "ad_placement", "ad_unit"}},
        {"boost_ad_viewed", 1, [&] { a.BoostAdViewed(); }, {}},
        {"dlc_download_started", 1, [&] { a.DlcDownloadStarted({"a", "b"}); }, {"asset_list"}},
        {"dlc_download_ended", 1, [&] { a.DlcDownloadEnded(true, {"a"}, destinations); },
         {"asset_list_source", "asset_list_destination", "success"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = m_kit->GetQueue().size();
        c.send();
        // Stops the test when a call queued nothing or more than one event, because Last would
        // then not be the event this row describes.
        ASSERT_EQ(m_kit->GetQueue().size(), before + 1);
        EXPECT_EQ(Last().GetName(), c.name);
        EXPECT_EQ(Last().GetKind(), c.kind);
        EXPECT_EQ(OwnKeys(), c.own);
    }
    // Checked for name and kind; its own keys are not compared here.
    a.PurchaseSuccess("Purchase Gold Screen", "p");
    EXPECT_EQ(Last().GetName(), "purchase_success");
    EXPECT_EQ(Last().GetKind(), 1);
}

// A level's statistics: numbers and texts by id, 0 and empty for those never set.
struct Statistics {
    // Numbers and texts have separate ids: number 22 and text 2 never meet, and the same id could
    // stand in both maps with different meanings.
    std::map<uint32_t, int32_t> numbers;
    std::map<uint32_t, Engine::String> texts;
    // Hands LevelEnd two readers that look ids up in the maps. An id not in the map answers 0 or
    // an empty text, so a test names just the statistics it cares about.
    void End()
    {
        ClientSideAnalytics::GetInstance().LevelEnd(
            [this](uint32_t _id) { return numbers.count(_id) != 0 ? numbers.at(_id) : 0; },
            [this](uint32_t _id) { return texts.count(_id) != 0 ? texts.at(_id) : Engine::String(); });
    }
};

// Ties statistics ids to keys by giving a few ids values that differ from one another. A swapped
// pair shows at once: id 22 holds 2 and must arrive as "boost_eagles_used", id 21 holds 3 and must
// arrive as "boost_fireballs_used".
TEST_F(ClientSideAnalyticsTest, LevelEndCarriesAllItsKeysInOrderEachReadByItsStatisticsId)
{
    Statistics statistics;
    statistics.numbers = {{39, 1200}, {35, 61}, {22, 2}, {21, 3}, {60, -1}};
    statistics.texts = {{1, "summary_win_screen"}, {2, "red"}};
    statistics.End();
    const Keys own = OwnKeys();
    ASSERT_EQ(own.size(), 55u);
    EXPECT_EQ(own.front(), "origin_screen");
    // Index 41 is the 42nd own key. Together with the first, the last and the total of 55, it
    // catches a key inserted or dropped on either side of it.
    EXPECT_EQ(own[41], "time_spent");
    EXPECT_EQ(own.back(), "number_of_infinite_level_segments");
    // The keys left unset show which reader they use: "origin_screen" and "level_type" come out
    // empty because they are texts, "stars" comes out as "0" because it is a number. The -1 of id
    // 60 must keep its sign.
    const std::map<std::string, std::string> expected = {
        {"origin_screen", ""}, {"exit_screen", "summary_win_screen"}, {"score", "1200"}, {"time_spent", "61"},
        {"boost_eagles_used", "2"}, {"boost_fireballs_used", "3"}, {"stars", "0"}, {"bird", "red"},
        {"level_type", ""}, {"number_of_infinite_level_segments", "-1"}};
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Value(key), value) << key;
}

TEST_F(ClientSideAnalyticsTest, OwnValuesFollowTheirRules)
{
    ClientSideAnalytics& a = Analytics();
    // The type is put in lower case after the id, giving "77_wanted_pigs". With 4 of 4 collected
    // nothing is left, although the delta of -1 reports a loss.
    a.EventProgress(77, "Wanted_Pigs", -1, 4, 4, 3600);
    EXPECT_EQ(Value("event_name"), "77_wanted_pigs");
    EXPECT_EQ(Value("progress_delta"), "-1");
    EXPECT_EQ(Value("progress_left"), "0");

    a.CurrencyUse("gold", "gate_unlock", 30, 1);
    EXPECT_EQ(Value("location"), "map");
    // Changes the screen hook's answer, which is all that "location" depends on; no level needs to
    // be set. It stays true for the rest of this test.
    s_inLevel = true;
    a.CurrencyUse("gold", "ContinueGameScreen", 30, 1);
    EXPECT_EQ(Value("location"), "game");

    // The three texts run in parallel: the second entry of each belongs to level 11, with 2
    // bubbles and 0 time. A zero is written out, since skipping it would shift the later entries.
    // The level number 12 turns the flag to "1".
    a.LevelBubbleBonusesReceived(12, {{10, 3, 5}, {11, 2, 0}});
    EXPECT_EQ(Value("load_straight_to_level_active"), "1");
    EXPECT_EQ(Value("levels"), "10, 11");
    EXPECT_EQ(Value("bubble_bonuses"), "3, 2");
    EXPECT_EQ(Value("time_bonuses"), "5, 0");

    // Only the known message types and power-ups are reported; empty pack lists send nothing.
    const size_t before = m_kit->GetQueue().size();
    // Type 2 is neither of the two reported message types, and power-up 14 lies just past the last
    // named id, 13.
    a.SocialReceive(2, "friend", 1);
    a.PowerupGain(14, "event", 1);
    a.DlcDownloadStarted({});
    a.DlcDownloadEnded(true, {}, {});
    EXPECT_EQ(m_kit->GetQueue().size(), before);

    // A first asset the record does not map leaves no leading separator; none known leaves both empty.
    a.DlcDownloadEnded(false, {"x", "a", "b"}, {{"a", "/d/a"}, {"b", "/d/b"}});
    // "x" has no destination and is dropped from both texts, so the remaining sources and
    // destinations still pair up by position.
    EXPECT_EQ(Value("asset_list_source"), "a, b");
    EXPECT_EQ(Value("asset_list_destination"), "/d/a, /d/b");
    EXPECT_EQ(Value("success"), "false");
    // Differs from the empty list above: a download that names assets is reported even when none
    // of them has a destination.
    a.DlcDownloadEnded(true, {"x"}, {{"a", "/d/a"}});
    EXPECT_EQ(Value("asset_list_source"), "");
    EXPECT_EQ(Value("success"), "true");

    EXPECT_EQ(ClientSideAnalytics::GetPowerUpName(13), "super_rainbow_bubble");
    // The lookup itself ends the program for an id outside 1 to 13, so PowerupGain has to turn
    // unknown ids away before asking for a name. The death test runs the call in a child process
    // and expects the class name in its error output.
    EXPECT_DEATH(ClientSideAnalytics::GetPowerUpName(0), "ClientSideAnalytics");
    EXPECT_EQ(ClientSideAnalytics::JoinStrings({}), "");
    EXPECT_EQ(ClientSideAnalytics::JoinStrings({"one"}), "one");
    EXPECT_EQ(ClientSideAnalytics::JoinStrings({"one", "two"}), "one, two");
}

// Covers the choice of the event name from stage and code, the cleaning of the price text, and the
// purchase count, which must not depend on whether the event is sent.
TEST_F(ClientSideAnalyticsTest, IapEventsNameTheStageAndKeepOnlyThePricesDigits)
{
    ProductInfo product;
    product.m_storeId = "gold_pack_2";
    // The currency sign and both spaces go, while the decimal comma stays as the shop wrote it: "£
    // 4,99 " becomes "4,99".
    product.m_priceText = "£ 4,99 ";
    // Set once and remembered by the instance, so it must appear as "origin_element" in each
    // purchase event below.
    Analytics().SetPurchaseOrigin("Sale Promotion Screen");
    struct Case {
        int32_t stage;
        int32_t code;
        const char* name; // null: nothing sent
    };
    // The code is looked at before the stage: stage 2 alone sends nothing, but with code 7 it is a
    // failure, and stage 1 with code 3 is a failure rather than a confirmation.
    const Case cases[] = {{0, 0, "iap_made"}, {1, 0, "iap_confirmed"}, {2, 0, nullptr}, {2, 7, "iap_failed"},
                          {1, 3, "iap_failed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + "/" + std::to_string(c.code));
        const size_t before = m_kit->GetQueue().size();
        Analytics().IapEvent(product, c.stage, c.code, "receipt");
        if (c.name == nullptr) {
            EXPECT_EQ(m_kit->GetQueue().size(), before);
            // Nothing was queued, so the checks below would read the event of the previous row.
            continue;
        }
        EXPECT_EQ(Last().GetName(), c.name);
        EXPECT_EQ(Value("price"), "4,99");
        EXPECT_EQ(Value("offer"), "0");
        EXPECT_EQ(Value("offer_timer"), "0");
        EXPECT_EQ(Value("origin_element"), "Sale Promotion Screen");
    }
    // A text without a digit gives "0", not an empty price.
    product.m_priceText = "free";
    Analytics().IapEvent(product, 0, 0, "receipt");
    EXPECT_EQ(Value("price"), "0");

    // Every success counts, the event switched off or not.
    WriteSettings(R"({"updatedAt": 2, "analytics": {"overrides": {"purchase_success": false}}})");
    // Starts the count from a known value; two successes must then make 2 although the override
    // keeps both events out of the queue.
    Player().NumberOfPurchaseMade = 0;
    Analytics().PurchaseSuccess("Purchase Gold Screen", "p");
    Analytics().PurchaseSuccess("Purchase Gold Screen", "p");
    EXPECT_EQ(Player().NumberOfPurchaseMade, 2);
    EXPECT_TRUE(Queued("purchase_success").empty());
}

// Follows one "level_end" per override text along two roads, the eventSent listeners and the
// backend, and expects both to agree. The text "false", a null, an entry for another event and
// overrides that are no object all leave the event on.
TEST_F(ClientSideAnalyticsTest, OnlyTheBooleanFalseOverrideDropsTheEvent)
{
    testsupport::AnalyticsCapture road;
    struct Case {
        const char* overrides;
        bool sent;
    };
    const Case cases[] = {
        {R"({"level_end": false})", false},     {R"({"level_end": true})", true},
        {R"({"level_end": "false"})", true},    {R"({"level_end": null})", true},
        {R"({"level_start": false})", true},    {"{}", true},
        {R"("not an object")", true},
    };
    // Raised before each write, so the seven rows use 11 to 17, all above the 1 that SetUp wrote.
    int stamp = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overrides);
        WriteSettings(R"({"updatedAt": )" + std::to_string(++stamp) + R"(, "analytics": {"overrides": )" +
                      c.overrides + "}}");
        std::vector<std::string> heard;
        // Lives for one pass of the loop, while eventSent belongs to the singleton, so it is
        // disconnected again before the pass ends.
        struct Listener : Crosslane_Legacy::SignalListener {
            std::vector<std::string>* heard;
            void On(const std::string& _name, const ClientSideAnalytics::Parameters&) { heard->push_back(_name); }
        } listener;
        listener.heard = &heard;
        Analytics().eventSent.Connect({&listener, &Listener::On});
        // Empties the capture so that its first entry is this row's event.
        road.events.clear();
        Statistics().End();
        // The events wait in the kit's queue until this call passes them to LogToBackend and so to
        // the capture.
        m_kit->FlushAll();
        Analytics().eventSent.Disconnect({&listener, &Listener::On});
        EXPECT_EQ(heard.size(), c.sent ? 1u : 0u);
        ASSERT_EQ(road.events.size(), c.sent ? 1u : 0u);
        if (c.sent)
            EXPECT_EQ(road.events[0].parameters.at("level_pack"), "1");
    }
}

// Sets up one condition at a time and asks for the mode. The order of the rules matters where two
// hold at once, so each condition is taken away again before a later rule is checked.
TEST_F(ClientSideAnalyticsTest, GameModeTakesTheFirstRuleThatHolds)
{
    ClientSideAnalytics& a = Analytics();
    EXPECT_EQ(a.GetGameMode(7, 3), "level_blast");
    EXPECT_EQ(a.GetGameMode(9, 1), "challenge_tower");
    EXPECT_EQ(a.GetGameMode(kInfiniteMapId, 1), "infinite_level");
    EXPECT_EQ(a.GetGameMode(1, 4), "saga");
    // Uses the same level 1-4 that answered "saga" just before, so the flag alone explains the
    // change.
    ProgressLogic::GetInstance().GetWorldDataModel().GetLevel(1, 4)->SetGuestBirdChallenge(true);
    EXPECT_EQ(a.GetGameMode(1, 4), "guest_bird_local");
    ProgressLogic::GetInstance().GetWorldDataModel().GetLevel(1, 4)->SetGuestBirdChallenge(false);

    // The wanted pig's level, while the event is active.
    auto* events = new EventService();
    m_app.AddComponent(events);
    // The service works on the current player's saved data by pointer, which is where the pig's
    // level is set below.
    events->SetSaveData(&Player().GetEventSaveDataService());
    Engine::SharedPtr<EventProperties> pigs(new EventProperties());
    pigs->SetEventType("Wanted_Pigs");
    pigs->SetId(3);
    pigs->SetState(EventProperties::kStateActive);
    events->AddEvent(pigs.Get());
    Player().GetEventSaveDataService().SetWantedPigsLevelNumber(6);
    EXPECT_EQ(a.GetGameMode(1, 6), "wanted_pigs");
    EXPECT_EQ(a.GetGameMode(1, 5), "saga");
    // The blast map's rule comes first.
    EXPECT_EQ(a.GetGameMode(7, 6), "level_blast");
    // With the event gone, the streak checks below can't be answered by the wanted-pig rule.
    // TearDown resets the player while the application and this service still exist, so the
    // pointer to the player's data is dropped too.
    events->RemoveAllEvents();
    events->SetSaveData(nullptr);

    // A running win streak's levels, and only while it runs.
    {
        Testing::WinStreakRig streak(
            R"({"requirements": [1], "rewardTiers": [{"rewardID": "gold", "rewardAmount": 10, "weights": [1]}]})");
        // Level 5 is in the list and level 9 is not, which separates a running streak from a
        // streak that holds the level.
        streak.Record().active_levels = {4, 5};
        EXPECT_EQ(a.GetGameMode(1, 5), "remote_win_streak");
        EXPECT_EQ(a.GetGameMode(1, 9), "saga");
        // The list of levels is not edited here, so level 5 falling back to "saga" comes from the
        // state.
        streak.Manager().SetState(3);
        EXPECT_EQ(a.GetGameMode(1, 5), "saga");
    }

    // The played level counts while the game screen is shown; else map 1's level reached.
    a.SetCurrentLevel(7, 2);
    a.LevelStart();
    EXPECT_EQ(Value("level_pack"), "1");
    EXPECT_EQ(Value("game_mode"), "saga");
    // No second SetCurrentLevel is needed: the level 7-2 set earlier was kept and counts as soon
    // as the screen is shown.
    s_inLevel = true;
    a.LevelStart();
    EXPECT_EQ(Value("level_pack"), "7");
    EXPECT_EQ(Value("level"), "2");
    EXPECT_EQ(Value("game_mode"), "level_blast");
    // A map without any progress counts zeros.
    EXPECT_EQ(Value("level_attempts"), "0");
}

// Walks one session through start, short absence and long absence. The end is at 8000, so a return
// at 8010 is a gap of 10 seconds and continues it, while 8011 is a gap of 11 and starts a new one.
TEST_F(ClientSideAnalyticsTest, SessionGoesOnAfterTenSecondsAndIsReportedAfterEleven)
{
    TQNPlayer& player = Player();
    // Two zeros mean there is no complete previous session, so the first check has nothing to
    // report.
    player.sessionStartTime = 0;
    player.sessionEndTime = 0;
    // The first start opens a session and reports nothing.
    Analytics().CheckSession(Engine::Time(5000));
    EXPECT_EQ(player.sessionStartTime, 5000u);
    EXPECT_TRUE(Queued("session_account").empty());
    const int32_t count = player.GetSessionCount();

    Analytics().EndSession(Engine::Time(8000));
    Analytics().CheckSession(Engine::Time(8010));
    EXPECT_TRUE(Queued("session_account").empty());
    EXPECT_EQ(player.GetSessionCount(), count);

    // Still measured from 8000: the short return at 8010 must leave the stored end alone, or this
    // gap would be 1 second.
    Analytics().CheckSession(Engine::Time(8011));
    ASSERT_EQ(Queued("session_account").size(), 1u);
    // The report carries the number of the session that ended, so it has to be built before the
    // count goes up. Its duration is 8000 - 5000 = 3000.
    EXPECT_EQ(Value("session_id"), std::to_string(count));
    EXPECT_EQ(Value("start_time"), "5000");
    EXPECT_EQ(Value("end_time"), "8000");
    EXPECT_EQ(Value("duration"), "3000");
    EXPECT_EQ(player.GetSessionCount(), count + 1);
    EXPECT_EQ(player.sessionStartTime, 8011u);
    // Back to zero because the new session is still running and has no end yet.
    EXPECT_EQ(player.sessionEndTime, 0u);
}

// A profile restored from its backup is one save old. Every save knows the running
// session's end as that save's moment, so a start from any save reports the previous
// session, counts it and begins the day's daily challenges; a session shorter than a
// whole second counts too.
TEST_F(ClientSideAnalyticsTest, AStartFromAnySaveCountsThePreviousSessionAndBeginsTheDay)
{
    auto* daily = new Questbook::QuestbookDaily();
    Json::Value quests;
    // One quest of each difficulty, read in before the component joins the application, gives the
    // daily challenges something to choose from.
    Json::Reader().parse(R"([
        {"Name": "e", "Hash": 1, "Difficulty": "Easy", "Functions": [{"Name": "Daily_1", "Type": "number"}]},
        {"Name": "m", "Hash": 2, "Difficulty": "Medium", "Functions": [{"Name": "Daily_4", "Type": "number"}]},
        {"Name": "h", "Hash": 3, "Difficulty": "Hard", "Functions": [{"Name": "Daily_28", "Type": "number"}]}])",
                         quests);
    daily->ReadJson(quests);
    m_app.AddComponent(daily);
    // The length 0 makes start and end the same moment, 50000. Such a session must still be
    // reported, so a rule that asks for an end later than the start would fail here.
    for (const uint32_t length : {600u, 0u}) {
        SCOPED_TRACE(length);
        ProgressLogic::GetInstance().ResetPlayer();
        Player().sessionStartTime = 50000;
        Player().sessionEndTime = 0;
        // Fixes the clock for the save, so the end it stamps is known: 50600 in the first pass,
        // 50000 in the second. The clock source is cleared right after.
        Engine::Time::SetClockSource([length] { return 50000 + length; });
        ASSERT_TRUE(Player().Save()) << "a save while the session runs";
        Engine::Time::SetClockSource(nullptr);

        // Brings the profile back from what was just saved. The end was set to 0 above, so a
        // non-zero value in the restored profile can only come from the save.
        ProgressLogic::GetInstance().ResetPlayer();
        TQNPlayer& restored = Player();
        EXPECT_EQ(restored.sessionEndTime, 50000 + length);
        // Counts are compared with their values before the check, since the saved profile and the
        // queue both carry over from the first pass.
        const int32_t count = restored.GetSessionCount();
        const size_t reports = Queued("session_account").size();
        Analytics().CheckSession(Engine::Time(50000 + length + 3600));
        EXPECT_EQ(Queued("session_account").size(), reports + 1);
        EXPECT_EQ(restored.GetSessionCount(), count + 1);
        // The challenges take their day from the clock, not from the time given to CheckSession:
        // 50000 + 600 + 3600 = 54200 seconds would still be day 0.
        EXPECT_EQ(restored.GetDailyChallenges().GetDay(), Engine::Time::LocalNow(false) / 86400);
    }
}

TEST_F(ClientSideAnalyticsTest, DailyStartGoesOutOncePerUtcDay)
{
    Player().dailyStartupTimeStamp = 0;
    // Midnight UTC at the start of day 20000, or 1728000000 seconds, which fits in 32 bits. One
    // second earlier belongs to day 19999.
    const uint32_t day = 20000u * 86400u;
    Analytics().CheckDailyStart(Engine::Time(day - 1));
    Analytics().CheckDailyStart(Engine::Time(day - 1));
    EXPECT_EQ(Queued("daily_start").size(), 1u);
    Analytics().CheckDailyStart(Engine::Time(day));
    // The last second of the same day, so it sends nothing and leaves the stored time as it was.
    Analytics().CheckDailyStart(Engine::Time(day + 86399));
    EXPECT_EQ(Queued("daily_start").size(), 2u);
    EXPECT_EQ(Player().dailyStartupTimeStamp, day);

    // A time stored within a day: the next day's first check still sends.
    Player().dailyStartupTimeStamp = day + 500;
    // Just 85900 seconds after the stored time, less than a full day. The event still goes out
    // because day numbers are compared, not the time elapsed.
    Analytics().CheckDailyStart(Engine::Time(day + 86400));
    EXPECT_EQ(Queued("daily_start").size(), 3u);
}

TEST_F(ClientSideAnalyticsTest, OnlyADeliveredFirstLaunchIsMarkedTracked)
{
    LocalDataStore& store = LocalDataStore::GetInstance();
    // The store is shared by the whole program, so the mark is cleared first to make the later
    // change meaningful.
    store.SetDistinctIdTracked(false);
    Analytics().ListenToKit();
    // Both conditions are tried alone: the right event not delivered, then another event
    // delivered. Neither may set the mark, or a lost "first_launch" would not be sent again.
    m_kit->GetNotificationSignal().Emit("first_launch", false);
    m_kit->GetNotificationSignal().Emit("level_start", true);
    EXPECT_FALSE(store.IsDistinctIdTracked());
    m_kit->GetNotificationSignal().Emit("first_launch", true);
    EXPECT_TRUE(store.IsDistinctIdTracked());
}

// Without a sign-in the social keys are still sent with fixed defaults rather than left out, which
// keeps the common keys at 21. An empty friend list still gives rank 1, not 0.
TEST_F(ClientSideAnalyticsTest, SignedOutPlayerHasTheSocialDefaults)
{
    Analytics().LevelStart();
    EXPECT_EQ(Value("fb_logged"), "0");
    EXPECT_EQ(Value("fb_id"), "");
    EXPECT_EQ(Value("friend_count"), "0");
    EXPECT_EQ(Value("current_rank"), "1");
    EXPECT_EQ(Value("cap_life"), "5");
    Analytics().SocialSignup();
    EXPECT_EQ(Value("social_network"), "facebook");
    EXPECT_EQ(Value("social_id"), "");
}

TEST_F(ClientSideAnalyticsTest, OneTimeTutorialMarksSendNoStepAndASocialLoginReportsOnSuccess)
{
    // The tutorial registry reports a first showing; a one-time mark is no showing.
    Player().MarkOneTimeTutorialSeen(17);
    EXPECT_TRUE(Queued("tutorial_step").empty());

    // Status 0 is the successful login; 4 must send nothing. The handler is called directly, so no
    // social service has to be registered.
    Analytics().OnSocialLogin(4);
    EXPECT_TRUE(Queued("social_signup").empty());
    Analytics().OnSocialLogin(0);
    EXPECT_EQ(Queued("social_signup").size(), 1u);
}

} // namespace
