/*
 * Records the result of a level through Game::RecordLevelResult, or drops the game outright, and
 * checks what is left in the stats, the player's lives, the level's progress and the win streak.
 * Lives are read before the result and compared after it, so no starting count is assumed. Most
 * tests get their level from Start; the tower test builds its level and game by hand, because the
 * map number has to be the tower's.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Application/Application.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Game.h"
#include "source/game/base/Score.h"
#include "source/game/tests/LevelTesting.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

// Indices for GetStat; the two kTextStat values index the separate string stats, so the two sets
// of numbers cannot clash.
constexpr uint32_t kStatStars = 38;
constexpr uint32_t kStatScore = 39;
constexpr uint32_t kStatProgressImproved = 40;
constexpr uint32_t kStatFeatherEarned = 45;
constexpr uint32_t kTextStatResultScreen = 1;
constexpr uint32_t kTextStatBirdName = 2;

// A running event that may or may not take a life for a failed level.
class TowerEvent : public EventProperties {
public:
    explicit TowerEvent(bool _losesLife) : m_losesLife(_losesLife) { SetState(kStateActive); }
    bool LoseLifeOnFail() const override { return m_losesLife; }

private:
    bool m_losesLife;
};

class GameResultTest : public Testing::LevelTest {
protected:
    // Static, so it hides the base version and has to call it. The win streak manager is added
    // only when the application has none, so running this again adds no second one.
    static void SetUpTestSuite()
    {
        LevelTest::SetUpTestSuite();
        Engine::Application* application = Content::Testing::TestApplication();
        if (application->GetComponent<WinStreakManager>() == nullptr)
            application->AddComponent(new WinStreakManager());
    }

    static TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }
    // Null when the player has no record of the level, so callers check before reading it. Looks
    // only at map 1.
    static const LevelProgress* Progress(uint32_t _level)
    {
        return Player().GetWorldProgress().GetMapProgress(1)->FindLevelProgress(_level);
    }
    // Needs the player's save data to hold a win streak record of this kind, as the result is
    // dereferenced and cast unconditionally.
    static RemoteWinStreakEventSaveData& Streak()
    {
        return static_cast<RemoteWinStreakEventSaveData&>(
            *Player().GetEventSaveDataService().FindEventSaveData("Local_Win_Streak"));
    }
};

TEST_F(GameResultTest, AWinRecordsStarsScoreProgressALifeAndTheWinCounts)
{
    const MapDescriptionLevelDetails details = LoadDetails("level_0001", 1);
    Game& game = Start(details);
    const int32_t lives = Player().GetLivesInventory().GetLives();
    // Exactly the gold score, which is enough for all three stars.
    game.GetScore()->Add(uint32_t(details.goldScore), 1);
    game.RecordLevelResult(true);

    const GameStats& stats = game.GetStats();
    EXPECT_EQ(stats.GetStringStat(kTextStatResultScreen), Engine::String("summary_win_screen"));
    EXPECT_EQ(stats.GetStringStat(kTextStatBirdName), Engine::String("Quilla"));
    EXPECT_EQ(stats.GetStat(kStatStars), 3);
    EXPECT_EQ(stats.GetStat(kStatScore), details.goldScore);
    EXPECT_EQ(stats.GetStat(kStatProgressImproved), 1);
    // The objective's bird earns no feathers.
    EXPECT_EQ(stats.GetStat(kStatFeatherEarned), 0);
    EXPECT_EQ(Player().GetLivesInventory().GetLives(), lives + 1);
    ASSERT_NE(Progress(1), nullptr);
    EXPECT_EQ(Progress(1)->numWins, 1u);
    EXPECT_EQ(Progress(1)->winsThisRun, 1u);
    EXPECT_EQ(Progress(1)->GetStars(), 3u);

    // The same result again improves nothing, but counts the win.
    game.Restart();
    game.GetScore()->Add(uint32_t(details.goldScore), 1);
    game.RecordLevelResult(true);
    EXPECT_EQ(game.GetStats().GetStat(kStatProgressImproved), 0);
    EXPECT_EQ(Progress(1)->numWins, 2u);
}

TEST_F(GameResultTest, AChallengeTowerWinGivesALifeBackOnlyWhenItsEventTakesOne)
{
    for (const bool losesLife : {false, true}) {
        SCOPED_TRACE(losesLife ? "event takes lives" : "event takes no lives");
        // Clears the event of the previous pass, so only the one added next can decide about the
        // life.
        EventService::Find()->RemoveAllEvents();
        EventService::Find()->AddEvent(new TowerEvent(losesLife));
        const MapDescriptionLevelDetails details = LoadDetails("level_0003", 3);
        // Order matters on the second pass: the game was built with a raw pointer to the old
        // level, so it goes before m_level is replaced.
        m_game.reset();
        m_level = std::make_unique<MapDescriptionLevel>(kChallengeTowerMapId, 3u, nullptr);
        m_screen->SetLevel(m_level.get(), details);
        // 13 columns, and four rows more than the puzzle is high: a height of 10 gives 14.
        const int16_t grid[2] = {13, int16_t(details.puzzleHeight + 4)};
        m_game = std::make_unique<Game>(Content::Testing::BundleAssets(), grid, Engine::Vec2(640.0f, 1040.0f), m_level.get(), details,
                                        m_screen.Get());
        m_game->Setup();
        const int32_t lives = Player().GetLivesInventory().GetLives();
        m_game->GetScore()->Add(uint32_t(details.goldScore), 1);
        m_game->RecordLevelResult(true);
        EXPECT_EQ(Player().GetLivesInventory().GetLives(), lives + (losesLife ? 1 : 0));
        // Tower levels do not advance the map's progress.
        EXPECT_EQ(m_game->GetStats().GetStat(kStatProgressImproved), 0);
    }
}

TEST_F(GameResultTest, ALossNamesTheQuitOrTheLoseScreenAndCountsNoWin)
{
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "quit" : "lost");
        Game& game = Start(LoadDetails("level_0002", 2));
        const int32_t lives = Player().GetLivesInventory().GetLives();
        // The same loss is recorded both times; the screen's quit request alone picks the result
        // screen.
        m_screen->SetQuitRequested(quit);
        game.RecordLevelResult(false);
        EXPECT_EQ(game.GetStats().GetStringStat(kTextStatResultScreen),
                  Engine::String(quit ? "quit_level_screen" : "summary_lose_screen"));
        EXPECT_EQ(game.GetStats().GetStat(kStatStars), 0);
        EXPECT_EQ(Player().GetLivesInventory().GetLives(), lives);
        const LevelProgress* progress = Progress(2);
        // A level never won may have no record at all, which counts as zero wins.
        EXPECT_TRUE(progress == nullptr || progress->numWins == 0u);
        m_screen->SetQuitRequested(false);
    }
}

TEST_F(GameResultTest, LeavingDuringPlayBreaksTheWinStreakLeavingTheStartDoesNot)
{
    struct Case {
        const char* name;
        bool play;
        int32_t state;
        uint32_t streakAfter;
    };
    const Case cases[] = {
        {"from the start", false, Game::kStateStarted, 4},
        {"from play", true, Game::kStatePlaying, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(LoadDetails("level_0003", 3));
        // The manager reads the streak from the profile's records, as the application links them.
        EventService::Find()->SetSaveData(&Player().GetEventSaveDataService());
        // A streak above zero, so that keeping it (4) and losing it (0) can be told apart.
        Streak().primary_collected = 4;
        if (c.play)
            PlayIntro();
        ASSERT_EQ(m_game->GetCurrentStateId(), c.state);
        // Destroying the game is the act of leaving, so the streak is read only after it; the
        // state at that moment, asserted just above, decides whether it breaks.
        m_game.reset();
        EXPECT_EQ(Streak().primary_collected, c.streakAfter);
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
