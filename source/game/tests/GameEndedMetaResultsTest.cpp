/*
 * Checks what follows the end of a level: whether the player is asked for a rating, which screen
 * comes up, and what is kept in the profile, the tower progress and the win streak. The rating
 * rule is tested alone with a table and a fixed clock; the other tests play a short level, enter
 * the game's real ended state and then inspect the screen on top and the player's records. Player,
 * event service, settings and screens are process-wide, so the fixture renews the profile before a
 * test or table row. Within a test the settings, unlocked levels and events must be in place
 * before the level is ended, since that is when they are read.
 */
#include "assets/tests/BundleApplication.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Time.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/ConsentRecords.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Game.h"
#include "source/game/GameEndedState.h"
#include "source/game/base/GameHelper.h"
#include "source/game/GameStateTable.h"
#include "source/game/base/Score.h"
#include "source/game/tests/LevelTesting.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/maphud/SummaryScreens.h"
#include "source/game/RateAppScreen.h"
#include "source/SpecialEvent/tests/WinStreakTesting.h"
#include "source/TQNUsers/Save/PendingEventReward.h"

#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

// A fixed time handed to the rule, so the boundary cases don't depend on the real clock. Three
// days added to or taken from it still fit in 32 bits.
constexpr uint32_t kNow = 1800000000;
constexpr uint32_t kDay = 86400;

TEST(RateAppRule, AsksTheFirstTimeFromLevelTenThenAfterLevelsAndADayOrAfterThreeDays)
{
    // In these rows a lastLevel of 0 stands for a prompt never shown, and an empty ratedOn for a
    // player who never rated.
    struct Case {
        const char* name;
        const char* settings;
        const char* ratedOn;
        uint32_t versionsSeen; // before the running one
        uint32_t lastLevel;
        int64_t secondsAgo; // negative: the last showing lies ahead (a clock set back)
        uint32_t levelReached;
        bool due;
    };
    // Worked boundaries: at level 50 a last showing at level 30 is 20 levels back and due after
    // 86400 seconds, while one at 31 is 19 back and not due. After 3 * 86400 = 259200 seconds no
    // level progress is needed. With "1.0" rated, the running version is itself counted as seen:
    // alone it makes 1, too few by default but enough when versions_between_shows is 1; with one
    // seen earlier it makes 2, which is due.
    const Case cases[] = {
        {"first time at level 10", "null", "", 0, 0, 0, 10, true},
        {"first time below level 10", "null", "", 0, 0, 0, 9, false},
        {"switched off", R"({"enabled": false})", "", 0, 0, 0, 50, false},
        {"switched on", R"({"enabled": true})", "", 0, 0, 0, 50, true},
        {"this version rated", "null", "9.9.9", 0, 0, 0, 50, false},
        {"an older version rated, this one the first seen since", "null", "1.0", 0, 0, 0, 50, false},
        {"an older version rated, a second version seen", "null", "1.0", 1, 0, 0, 50, true},
        {"the versions needed from the settings", R"({"versions_between_shows": 1})", "1.0", 0, 0, 0, 50, true},
        {"20 levels and a day since", "null", "", 0, 30, kDay, 50, true},
        {"20 levels but not a day", "null", "", 0, 30, kDay - 1, 50, false},
        {"a day but 19 levels", "null", "", 0, 31, kDay, 50, false},
        {"three days without levels", "null", "", 0, 50, 3 * kDay, 50, true},
        {"just under three days", "null", "", 0, 50, 3 * kDay - 1, 50, false},
        {"a clock set back", "null", "", 0, 50, -3 * int64_t(kDay), 50, false},
        {"the intervals from the settings",
         R"({"levels_between_shows": 1, "min_seconds_between_shows": 10, "first_unlock_level": 2})", "", 0, 1, 10, 2,
         true},
        {"a setting of the wrong kind keeps its default", R"({"first_unlock_level": "two"})", "", 0, 0, 0, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RateAppData record;
        record.lastRatedOnVersion = c.ratedOn;
        // The names differ from one another and from "9.9.9", so they count as separate versions
        // and the running one still has to be added by the rule.
        for (uint32_t version = 0; version < c.versionsSeen; ++version)
            record.AddVersionSeen(("seen " + std::to_string(version)).c_str());
        record.lastShownAtLevel = c.lastLevel;
        // The subtraction is done in 64 bits with a sign, so a negative secondsAgo moves the
        // showing ahead: -259200 gives 1800259200.
        record.lastShownAtTimestamp = c.lastLevel != 0 ? uint32_t(int64_t(kNow) - c.secondsAgo) : 0;
        // The call may change the record it is given, so the size check below has to come after
        // it.
        EXPECT_EQ(GameEndedState::IsRateAppDue(Testing::Parse(c.settings), record, "9.9.9", c.levelReached, kNow), c.due);
        // After a rating the running version joins the versions seen, once.
        const bool counted = *c.ratedOn != 0 && std::string(c.ratedOn) != "9.9.9";
        // The running version is counted even when the answer is no: "1.0" rated with none seen
        // ends with one entry. With no rating, or one for "9.9.9" itself, the list stays as it
        // was.
        EXPECT_EQ(record.versionsSeenSinceRated.size(), c.versionsSeen + (counted ? 1u : 0u));
    }
}

// Won and lost levels ended through the real ended state, for the prompts that follow them.
class GameEndedMetaResultsTest : public Testing::LevelTest {
protected:
    static void SetUpTestSuite()
    {
        LevelTest::SetUpTestSuite();
        auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
        // The registry is shared by the whole process and may already hold the service from
        // another suite, so it is added only when absent.
        if (registry->GetService<Crosslane_Legacy::RemoteSettingsService>() == nullptr)
            registry->AddService(new Crosslane_Legacy::RemoteSettingsService("none.default", "none.dat"));
        MapDescription* map = ProgressLogic::GetInstance().GetWorldDataModel().GetMap(kMainMapId);
        for (uint32_t level = 1; level <= 30; ++level)
            map->AddLevel(level, 1);
        // Three floors are enough for the tower test: floor 2 is lost, and the lock on floor 3
        // shows whether the progress was taken back.
        MapDescription* tower = ProgressLogic::GetInstance().GetWorldDataModel().GetMap(kChallengeTowerMapId);
        for (uint32_t floor = 1; floor <= 3; ++floor)
            tower->AddLevel(floor, 1);
    }
    // The levels added above live in the shared world model, so they are dropped here before
    // another suite uses it.
    static void TearDownTestSuite() { ProgressLogic::GetInstance().ResetWorldModel(); }
    void SetUp() override
    {
        LevelTest::SetUp();
        NewPlayer();
        // Settings pile up over the program's tests: each test starts with the prompt on.
        ApplySettings(R"({"rate_app_settings": {"enabled": true}})");
    }
    void TearDown() override
    {
        ::unsetenv("KELVANE_STORE_REVIEW");
        // The saves are removed last, so that one written during the base teardown would go too.
        LevelTest::TearDown();
        RemoveSaves();
    }
    // A profile never saved, its records behind the event service, and no popup open.
    static void NewPlayer()
    {
        RemoveSaves();
        // The event service is given an address inside the player, so this must be repeated
        // whenever the player object is replaced.
        EventService::Find()->SetSaveData(&Player().GetEventSaveDataService());
        Hud::GetInstance().Reset();
    }
    // The profile as saved, its records behind the event service.
    static void ReloadPlayer()
    {
        // Changes that were not saved are lost here, which is what lets a test prove that a record
        // was stored. References taken from the old player must not be used afterwards.
        ProgressLogic::GetInstance().ResetPlayer();
        EventService::Find()->SetSaveData(&Player().GetEventSaveDataService());
    }

    // Looked up on every call and not cached, because ReloadPlayer replaces the object behind it.
    static TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }
    static void ApplySettings(const std::string& _block)
    {
        // The block becomes one entry of the list: "{}" is sent as {"settingsList": [{}]}.
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>()->ApplyABSettings(
            Testing::Parse(R"({"settingsList": [)" + _block + "]}"));
    }
    static void UnlockMainLevels(uint32_t _last)
    {
        for (uint32_t level = 1; level <= _last; ++level)
            Player().GetWorldProgress().SetLevelLocked(kMainMapId, level, false);
    }
    // Level 2 of the map played (one shot) and ended, won or lost.
    void PlayAndEnd(bool _won, int32_t _mapId = kMainMapId)
    {
        Start(LoadDetails("level_0002", 2), _mapId);
        PlayIntro();
        ShotDescription shot;
        m_game->LaunchShot(shot, Engine::Vec2(320.0f, 900.0f), Engine::Vec2(0.0f, -1.0f), true, 1.0f);
        // A failed assertion here leaves this helper only; the calling test carries on with its
        // own checks.
        ASSERT_TRUE(m_game->IsFirstShotFired());
        auto* ended = dynamic_cast<GameEndedState*>(m_game->GetStateTable()->Get(Game::kStateEnded));
        // The outcome must be set before the state is entered, on the very object the game's state
        // table holds, because entering it acts on the result.
        ended->SetWon(_won);
        m_game->ChangeState(Game::kStateEnded);
    }
};

TEST_F(GameEndedMetaResultsTest, ADueWinAsksForTheStoresReviewOnceAndKeepsTheShowingInTheSavedProfile)
{
    // Twelve is past the default first level of 10, so a player who was never asked is due.
    UnlockMainLevels(12);
    // Read before the level ends, so the stored time can be compared with >= even if the clock
    // ticks in between.
    const uint32_t before = Engine::Time::Now();
    PlayAndEnd(true);
    auto* summary = dynamic_cast<SummaryScreenWin*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->IsStoreReviewRequested());
    // The request stays readable until the summary's first update, which uses it up.
    summary->UpdateScreen(16);
    EXPECT_FALSE(summary->IsStoreReviewRequested()) << "asked once";

    // Taken from the live player before it is replaced, to compare with the level stored in the
    // reloaded record.
    const uint32_t reached = Player().GetWorldProgress().GetLevelReached(kMainMapId);
    // The game is destroyed before the player is swapped, so no game is left running on the old
    // profile.
    m_game.reset();
    ReloadPlayer();
    const RateAppData& record = Player().GetRateAppData();
    EXPECT_EQ(record.shownCount, 1u);
    EXPECT_EQ(record.lastShownAtLevel, reached);
    EXPECT_GE(record.lastShownAtTimestamp, before);

    // Not due again at once: the next win's summary asks nothing.
    Hud::GetInstance().Reset();
    // No new levels were unlocked and far less than a day has passed, so neither interval is met.
    PlayAndEnd(true);
    summary = dynamic_cast<SummaryScreenWin*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(summary, nullptr);
    EXPECT_FALSE(summary->IsStoreReviewRequested());
    EXPECT_EQ(Player().GetRateAppData().shownCount, 1u);
}

TEST_F(GameEndedMetaResultsTest, NoPromptBelowTheFirstUnlockLevelNorWhenSwitchedOffNorAfterALoss)
{
    struct Case {
        const char* name;
        uint32_t unlocked;
        const char* settings;
        bool won;
    };
    const Case cases[] = {
        {"below level 10", 5, "{}", true},
        {"switched off", 12, R"({"rate_app_settings": {"enabled": false}})", true},
        {"a lost level", 12, "{}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_game.reset();
        NewPlayer();
        ApplySettings(c.settings);
        UnlockMainLevels(c.unlocked);
        PlayAndEnd(c.won);
        // A lost level need not put a win summary on top, so this check is conditional; the shown
        // count below covers every row.
        if (auto* summary = dynamic_cast<SummaryScreenWin*>(Hud::GetInstance().GetTopScreen())) {
            EXPECT_FALSE(summary->IsStoreReviewRequested());
        }
        EXPECT_EQ(Player().GetRateAppData().shownCount, 0u);
    }
}

TEST_F(GameEndedMetaResultsTest, WithoutTheStoresPromptTheRateScreenComesFirstAndEitherAnswerShowsThePreparedSummary)
{
    ::setenv("KELVANE_STORE_REVIEW", "0", 1);
    for (const bool rate : {false, true}) {
        SCOPED_TRACE(rate ? "rate" : "later");
        m_game.reset();
        NewPlayer();
        UnlockMainLevels(12);
        PlayAndEnd(true);
        auto* prompt = dynamic_cast<RateAppScreen*>(Hud::GetInstance().GetTopScreen());
        ASSERT_NE(prompt, nullptr);
        // The showing is counted when the prompt opens, before any answer is given.
        EXPECT_EQ(Player().GetRateAppData().shownCount, 1u);
        // Leaving with the back action is the "later" answer.
        if (rate)
            prompt->Rate();
        else
            prompt->OnBackPressed();
        const std::vector<Event> events = AnalyticsEvents();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().first, "app_rate");
        // Its own parameters follow the common ones.
        const Parameters& sent = events.back().second;
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(Parameters(sent.end() - 2, sent.end()),
                  (Parameters{{"app_rate_response", rate ? "yes" : "later"}, {"shown_times", "1"}}));
        auto* summary = dynamic_cast<SummaryScreenWin*>(Hud::GetInstance().GetTopScreen());
        ASSERT_NE(summary, nullptr);
        // The summary was prepared before the prompt, so it must still carry this game's score.
        // The game has to stay alive until this is compared.
        EXPECT_EQ(summary->GetScore(), int32_t(m_game->GetScore()->GetScore()));
        EXPECT_FALSE(summary->IsStoreReviewRequested());
        const auto shown = Hud::GetInstance().GetShownNames();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), Engine::String("RateAppScreen")), 0) << "the prompt closed";
        // A rating is kept for this version (and saved); "later" records nothing.
        m_game.reset();
        ReloadPlayer();
        EXPECT_EQ(Player().GetRateAppData().lastRatedOnVersion,
                  rate ? Engine::String(GameHelper::GetAppVersionText().c_str()) : Engine::String());
    }
}

TEST_F(GameEndedMetaResultsTest, ALostTowerFloorTakesTheTowerBackToItsStartUnlessEveryPrizeIsWon)
{
    struct Case {
        const char* name;
        bool running;
        int32_t hardChallenge;
        std::vector<int32_t> prizesCollected;
        bool reset;
    };
    // With hard challenge id 0 the tower has one prize, so collecting tier 1 wins everything and
    // the floors are kept. With id 7 there are two, so tier 1 alone still leads to a reset.
    const Case cases[] = {
        {"no prize yet", true, 0, {}, true},
        {"the one prize won", true, 0, {1}, false},
        {"one of two prizes won", true, 7, {1}, true},
        {"the event not running", false, 0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_game.reset();
        NewPlayer();
        EventSaveDataService& saves = Player().GetEventSaveDataService();
        // Clears the tower event of the previous row, so that only this row's state and prizes
        // count.
        EventService::Find()->RemoveAllEvents();
        Engine::SharedPtr<EventChallengeTowerProperties> tower(new EventChallengeTowerProperties());
        tower->SetEventType("Challenge_Tower");
        tower->SetState(c.running ? EventProperties::kStateActive : EventProperties::kStateCountdown);
        tower->SetHardChallengeId(c.hardChallenge);
        EventService::Find()->AddEvent(tower.Get());
        // Prizes are stored under the event type's name, so this string has to match the one
        // passed to SetEventType.
        for (int32_t prize : c.prizesCollected)
            saves.AddRewardTierCollected("Challenge_Tower", prize);
        WorldProgress& world = Player().GetWorldProgress();
        // Floor 3 is opened in advance, so finding it locked after losing floor 2 can only come
        // from the reset.
        world.SetLevelLocked(kChallengeTowerMapId, 2, false);
        world.SetLevelLocked(kChallengeTowerMapId, 3, false);
        // Counted after the set-up, so a higher number later means that ending the level asked for
        // a sync.
        const uint32_t syncs = Player().GetCloudSyncRequestCount();

        PlayAndEnd(false, kChallengeTowerMapId);

        EXPECT_EQ(world.IsLevelLocked(kChallengeTowerMapId, 3), c.reset);
        // The reset and the sync request go together: a loss that keeps the floors asks for none.
        EXPECT_EQ(Player().GetCloudSyncRequestCount() > syncs, c.reset);
        // The tower's own lose popup, made by name.
        ASSERT_NE(Hud::GetInstance().GetTopScreen(), nullptr);
        EXPECT_STREQ(Hud::GetInstance().GetTopScreen()->GetClass()->GetName().CStr(), "ChallengeTowerLoseScreen");
    }
}

TEST_F(GameEndedMetaResultsTest, AWonStreakLevelReachesItsRewardAndTheNextLevelSetUpGetsIt)
{
    // One win meets the single requirement, and the tier offers one reward, so the outcome does
    // not depend on chance.
    Testing::WinStreakRig streak(
        R"({"requirements": [1], "rewardTiers": [{"rewardID": "Level_Lifetime_Double_Points", "rewardAmount": 1, "weights": [1]}]})");
    streak.Record().primary_collected = 0;
    // Level 2, the one PlayAndEnd plays, has to be among the active levels for its win to count.
    streak.Record().active_levels = {1, 2, 3, 4};
    PlayAndEnd(true);
    EXPECT_EQ(streak.Record().primary_collected, 1u);
    EXPECT_EQ(streak.Record().award_reached, 1);
    const PendingEventReward* pending = Player().GetFirstPendingEventReward();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->type, PendingEventReward::kWinStreak);
    EXPECT_EQ(pending->rewardName, Engine::String("Level_Lifetime_Double_Points"));

    // Granted outside a level's set-up, a one-level reward waits for the next level.
    streak.Manager().ConsumeRewards();
    // Consuming the pending reward does not use it up: it moves to the earned tiers, where the
    // next level's set-up finds it.
    ASSERT_EQ(streak.Manager().GetEarnedRewardTiers().size(), 1u);
    // The finished game and its screens are cleared before the level screen is entered again for
    // level 3.
    m_game.reset();
    Hud::GetInstance().Reset();
    Hud::GetInstance().EnterScreen(m_screen.Get());
    m_screen->SetLevel(m_level.get(), LoadDetails("level_0003", 3));
    // The new game is expected to exist after this update, so the reward can be checked on it only
    // from here on.
    m_screen->UpdateLevel(16);
    ASSERT_NE(m_screen->GetGame(), nullptr);
    // The reward is checked twice: by its name among the level's events, and by its effect on the
    // points.
    EXPECT_TRUE(m_screen->GetGame()->HasLevelLifetimeEvent("Level_Lifetime_Double_Points"));
    EXPECT_TRUE(m_screen->GetGame()->IsDoublePointsLevel());
    m_screen->SetLevel(m_level.get(), LoadDetails("level_0003", 3));
}

} // namespace
} // namespace Kelvane::Fizzgrove
