/*
 * Checks what a game looks like right after set-up: its state, locks, clock, optional components,
 * tutorials, loaded sounds and the report of its start. Tests load a level file, sometimes change
 * its details, and pass them to Start, which returns the running game. The player's profile, the
 * event service and the audio manager are shared objects outside the game, so anything that must
 * influence set-up is put there before Start. Restarting or destroying the game must leave no
 * layers behind on the screen.
 */
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/AIPlayer.h"
#include "source/game/BucketRow.h"
#include "source/game/Game.h"
#include "source/game/GameTimer.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/GameCollectionCounter.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/TimerView.h"
#include "source/game/tests/LevelTesting.h"
#include "source/gui/TouchInputManager.h"
#include "source/map/ProgressLogic.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

#include <gtest/gtest.h>

#include <climits>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::LevelTest;

// One bit of the cannon's lock mask. It is tested with a bitwise and, because other locks may be
// held at the same time.
constexpr uint32_t kSetupLock = 256;
// Index of the statistic that holds the level's time in whole seconds.
constexpr uint32_t kStatTime = 10;

// Looks only at the direct children of the screen. The cast picks the dispatchers out by type, so
// they need no name.
uint32_t CountTouchDispatchers(const Engine::Node& _screen)
{
    uint32_t count = 0;
    for (Engine::Node* child = _screen.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        count += dynamic_cast<TouchInputManager*>(child) != nullptr ? 1 : 0;
    return count;
}

using GameSetupTest = LevelTest;

// Between set-up and play the cannon is locked and the clock is both paused and not running. The
// lock bit must be gone once the intro ends, or the player could never shoot.
TEST_F(GameSetupTest, EndsInTheStartedStateLockedWithTheClockHeldAndTheBoardLoaded)
{
    Game& game = Start(LoadDetails("level_0005", 5));
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateStarted);
    EXPECT_NE(game.GetCannon()->GetLockMask() & kSetupLock, 0u);
    EXPECT_TRUE(game.GetLevelTimer()->IsPaused());
    EXPECT_FALSE(game.GetLevelTimer()->IsRunning());
    EXPECT_EQ(game.GetStats().GetStat(GameStats::kObjectiveType), 2);
    EXPECT_GT(game.GetBoardManager()->CountBubbles(), 0);
    EXPECT_EQ(Testing::CountChildrenNamed(*m_screen, "frontNodeGroup"), 1u);
    EXPECT_EQ(CountTouchDispatchers(*m_screen), 1u);

    // The first frame runs no state; once the intro is over play lifts the set-up's lock.
    Run(16, 1);
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateStarted);
    PlayIntro();
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStatePlaying);
    EXPECT_EQ(game.GetCannon()->GetLockMask() & kSetupLock, 0u);
}

TEST_F(GameSetupTest, LevelModeOriginBucketsAndOptionalComponentsFollowTheLevel)
{
    struct Case {
        const char* file;
        bool endless;
        int32_t mode;
        float originShift;
        int32_t bucketSet;
        bool boss;
        bool pegDragons;
    };
    // The last two rows share one file and differ only in the endless flag, which changes the mode
    // and the bucket set and removes the peg dragons, but keeps the origin shift.
    const Case cases[] = {
        {"level_0001", false, Game::kModeShotLimited, 0.0f, 0, false, true},
        {"level_0004", false, Game::kModeTimed, 0.0f, 1, false, true},
        {"level_0006", false, Game::kModeShotLimited, 0.0f, 2, true, true},
        {"level_0008", false, Game::kModeRotating, 29.0f, 3, false, true},
        {"level_0008", true, Game::kModeEndless, 29.0f, 5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.endless ? " endless" : ""));
        MapDescriptionLevelDetails details = LoadDetails(c.file, 3);
        // Overrides the value from the file before Start reads it; changing it afterwards would be
        // too late for the set-up.
        details.isInfiniteLevel = c.endless;
        Game& game = Start(details);
        EXPECT_EQ(game.GetLevelMode(), c.mode);
        // (640 - 13 x 58) / 2 = -57.
        EXPECT_EQ(game.GetBoardManager()->GetGeometry().GetOrigin().x, -57.0f + c.originShift);
        EXPECT_EQ(game.GetBucketRow()->GetSet(), c.bucketSet);
        EXPECT_EQ(game.GetAIPlayer() != nullptr, c.boss);
        EXPECT_EQ(game.GetPegDragonsManager() != nullptr, c.pegDragons);
        // Destroys the game before the next row starts, so that no component of the old level is
        // still alive.
        m_game.reset();
    }
}

// The collectible counter of a collection event shows from the event's unlock level on.
TEST_F(GameSetupTest, TheCollectionCounterShowsFromTheCollectionEventsUnlockLevelOn)
{
    const uint32_t reached = ProgressLogic::GetInstance().GetPlayer()->GetLevelReachedOnCurrentMap();
    // The two values sit on either side of the limit: an event unlocked at the level reached shows
    // its counter, and one unlocked a level later does not.
    for (const uint32_t unlock : {reached, reached + 1}) {
        SCOPED_TRACE(unlock);
        auto* collection = new EventCollectionProperties();
        collection->SetEventType("Collection_Mini");
        collection->SetState(EventProperties::kStateActive);
        collection->SetLevelUnlocked(int32_t(unlock));
        EventService::Find()->AddEvent(collection);
        Game& game = Start(LoadDetails("level_0005", 5));
        // The counter is built in both cases; only its visibility differs.
        ASSERT_NE(game.GetHud()->GetCollectionCounter(), nullptr);
        EXPECT_EQ(game.GetHud()->GetCollectionCounter()->GetNode()->IsVisible(), unlock <= reached);
        // Leaves the next pass with its own event alone.
        EventService::Find()->RemoveAllEvents();
    }
}

TEST_F(GameSetupTest, TheLevelClockAndItsStatisticComeFromTheLevelFile)
{
    MapDescriptionLevelDetails timed = LoadDetails("level_0004", 4);
    timed.timeSeconds = 60;
    Game& game = Start(timed);
    // The clock is set to the last millisecond of the second, 60 x 1000 + 999, while the statistic
    // keeps the plain 60.
    EXPECT_EQ(game.GetLevelTimer()->GetTime(), 60999u);
    EXPECT_EQ(game.GetStats().GetStat(kStatTime), 60);

    timed.hasInfiniteShotsOrTime = true;
    Game& unlimited = Start(timed);
    // An unlimited level reports 16 here whatever the details say: timeSeconds is still 60.
    EXPECT_EQ(unlimited.GetStats().GetStat(kStatTime), 16);
    // Seconds in flight never move an unlimited clock.
    unlimited.GetCollectionAnimations()->LaunchBonusBatch(1, 0, CollectionAnimationManager::kPenaltyKind);
    EXPECT_EQ(unlimited.GetTimeLeftForHud(), 16);
}

TEST_F(GameSetupTest, TheHudRunsDuringTheIntroSoTheClockCountsUpBeforePlay)
{
    MapDescriptionLevelDetails timed = LoadDetails("level_0004", 4);
    timed.timeSeconds = 60;
    Game& game = Start(timed);
    Run(16, 1);
    // Ten frames of 100 ms come to about one second, which is short enough to remain in the intro.
    // The display must have left 0 but not yet reached 60.
    Run(100, 10);
    ASSERT_EQ(game.GetCurrentStateId(), Game::kStateStarted);
    const TimerView* timer = game.GetHud()->GetTimerView();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->IsCountingUp());
    EXPECT_GT(timer->GetShownSeconds(), 0);
    EXPECT_LT(timer->GetShownSeconds(), 60);
}

TEST_F(GameSetupTest, OutOfRangeSecondsAndExtrasAreHeldSoTheClockCannotOverflow)
{
    // The extra seconds come from the profile and the level time from the details. Both are set to
    // the largest int, and in milliseconds either would exceed 32 bits.
    ProgressLogic::GetInstance().GetPlayer()->SetLevelBonus({4, 0, INT_MAX});
    MapDescriptionLevelDetails timed = LoadDetails("level_0004", 4);
    timed.timeSeconds = INT_MAX;
    // Capturing has to begin before Start, since the warnings are written during set-up. Two are
    // expected, one for each value held back.
    testing::internal::CaptureStderr();
    Game& game = Start(timed);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("level level_0004: levelTimeSecs"), std::string::npos) << log;
    EXPECT_NE(log.find("extra seconds"), std::string::npos) << log;
    const uint32_t clock = game.GetLevelTimer()->GetTime();
    EXPECT_LE(clock, uint32_t(INT_MAX));
    // Even when held, the clock keeps the usual 999 ms ending, and it stays well above that of a
    // one-minute level.
    EXPECT_EQ(clock % 1000u, 999u);
    EXPECT_GT(clock, 60999u);
}

TEST_F(GameSetupTest, APowerUpTutorialShowsOnceAtItsUnlockLevelOnly)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    Game& eleventh = Start(LoadDetails("level_0011", 11));
    eleventh.CheckStartTutorials();
    EXPECT_FALSE(player.IsOneTimeTutorialSeen(13));

    // Uses the file of another level under number 10, so it is the level's number and not its file
    // that brings up the tutorial.
    Game& tenth = Start(LoadDetails("level_0001", 10));
    tenth.CheckStartTutorials();
    EXPECT_TRUE(player.IsOneTimeTutorialSeen(13));
    EXPECT_TRUE(player.HasSeenTutorial(13));

    // Seen: the next start of the level only finishes its checks.
    player.ClearSessionTutorials();
    Game& again = Start(LoadDetails("level_0001", 10));
    again.CheckStartTutorials();
    again.CheckStartTutorials();
    EXPECT_FALSE(player.HasSeenTutorial(13));
}

TEST_F(GameSetupTest, TheCollectionEventsTutorialShowsOnceWhileItsItemsAreOnTheLevel)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    EventService& events = *EventService::Find();
    events.RemoveAllEvents();
    auto* collection = new EventProperties();
    collection->SetEventType("Collection_Mini");
    collection->SetState(EventProperties::kStateActive);
    collection->SetLevelUnlocked(-1);
    events.AddEvent(collection);
    // One call may not finish all the checks, so it is repeated until the game reports them done.
    // The limit of eight keeps the loop from running forever.
    const auto checkTutorials = [](Game& _game) {
        for (int call = 0; call < 8 && !_game.AreStartTutorialsChecked(); ++call)
            _game.CheckStartTutorials();
    };

    player.ClearSessionTutorials();
    checkTutorials(Start(LoadDetails("level_0011", 11)));
    EXPECT_TRUE(player.IsOneTimeTutorialSeen(41)) << "the regular look's collect tutorial";
    EXPECT_TRUE(player.HasSeenTutorial(41));
    EXPECT_FALSE(player.HasSeenTutorial(65));

    player.ClearSessionTutorials();
    checkTutorials(Start(LoadDetails("level_0011", 11)));
    EXPECT_FALSE(player.HasSeenTutorial(41)) << "once per profile";
    events.RemoveAllEvents();
}

// Two clips stand for the pig sounds. They must be present only on pig levels, and absent on every
// level once its game has been destroyed.
TEST_F(GameSetupTest, PigLevelsLoadThePigSoundsAtTheStartAndUnloadThemAtTheEnd)
{
    const std::pair<const char*, bool> cases[] = {
        {"level_0001", false}, {"level_0004", false}, {"level_0005", true}, {"level_0006", true}, {"level_0008", true}};
    AudioManager& audio = AudioManager::GetInstance();
    for (const auto& [file, pigs] : cases) {
        SCOPED_TRACE(file);
        Start(LoadDetails(file, 2));
        EXPECT_EQ(audio.FindClip(56) != nullptr, pigs);
        EXPECT_EQ(audio.FindClip(307) != nullptr, pigs);
        m_game.reset();
        EXPECT_EQ(audio.FindClip(56), nullptr);
        EXPECT_EQ(audio.FindClip(307), nullptr);
    }
}

TEST_F(GameSetupTest, TheLevelStartIsReportedWithTheCommonParametersFirst)
{
    // With its screen shown, the common parameters describe the level played.
    const auto shown = ClientSideAnalytics::s_isGameScreenShown;
    ClientSideAnalytics::s_isGameScreenShown = [] { return true; };
    Start(LoadDetails("level_0003", 3));
    ClientSideAnalytics::s_isGameScreenShown = shown;
    const auto events = AnalyticsEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "level_start");
    const auto& parameters = events[0].second;
    // The size is asserted first because index 20, the last of 21, is read below.
    ASSERT_EQ(parameters.size(), 21u);
    EXPECT_EQ(parameters[0].first, "session_id");
    EXPECT_EQ(parameters[2], std::make_pair(std::string("level_pack"), std::string("1")));
    EXPECT_EQ(parameters[3], std::make_pair(std::string("level"), std::string("3")));
    EXPECT_EQ(parameters[20].first, "bal_feather");
}

TEST_F(GameSetupTest, TenRestartsLeaveOneLayerGroupAndOneTouchDispatcher)
{
    Game& game = Start(LoadDetails("level_0009", 9));
    const int32_t bubbles = game.GetBoardManager()->CountBubbles();
    for (int restart = 0; restart < 10; ++restart) {
        Run(16, 3);
        // Restart rebuilds the level inside the same game object, so the reference taken before
        // the loop stays valid. A layer group left behind each time would make the count below 11
        // instead of 1.
        game.Restart();
    }
    EXPECT_EQ(Testing::CountChildrenNamed(*m_screen, "frontNodeGroup"), 1u);
    EXPECT_EQ(Testing::CountChildrenNamed(*m_screen, "backgroundNode"), 1u);
    EXPECT_EQ(CountTouchDispatchers(*m_screen), 1u);
    EXPECT_EQ(game.GetBoardManager()->CountBubbles(), bubbles);
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateStarted);

    m_game.reset();
    // Destroying the game must also remove everything it added to the screen.
    EXPECT_EQ(m_screen->GetChildCount(), 0u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
