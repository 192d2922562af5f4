/*
 * Forces a level in play into its lost state and checks what that state does on entry, while it
 * waits, and when it hands over to the ended state. Lose brings the game to the loss,
 * FinishCharacters stands in for the characters' animation report, and Run advances frames. The
 * wait ends on that report or on a ten second limit. The wanted pig tests link the event service
 * to the player's save data before the loss, since that is where they read the escapes back from.
 */
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/Game.h"
#include "source/game/GameEndedState.h"
#include "source/game/GameStateTable.h"
#include "source/game/actors/CharacterManager.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/tests/LevelTesting.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldProgress.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

// One bit of the cannon's lock mask (4096 is 1 << 12), so it is tested with & and other locks may
// be set beside it.
constexpr uint32_t kLostLock = 4096;

// A level in play, then lost.
class GameLostStateTest : public Testing::LevelTest {
protected:
    // Checks that play was reached before forcing the loss, so a level stuck in its start is
    // reported here first. No frame runs after ChangeState: callers see just what entering the
    // state did.
    Game& Lose(const char* _file, uint32_t _number)
    {
        Game& game = Start(LoadDetails(_file, _number));
        PlayIntro();
        EXPECT_EQ(game.GetCurrentStateId(), Game::kStatePlaying);
        game.ChangeState(Game::kStateLost);
        return game;
    }
    // Emits by hand the signal the lost state waits for, so a test picks the frame on which the
    // wait ends.
    void FinishCharacters() { m_game->GetCharacterManager()->GetAnimationFinishedSignal().Emit(0); }
};

TEST_F(GameLostStateTest, FreezesPlayAndEndsTheFrameAfterTheCharactersFinish)
{
    Game& game = Lose("level_0001", 1);
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateLost);
    EXPECT_NE(game.GetCannon()->GetLockMask() & kLostLock, 0u);
    EXPECT_EQ(AudioManager::GetInstance().GetRequestedTrack(), Testing::kLostMusic);
    EXPECT_TRUE(game.GetHud()->AreControlsDisabled());
    const LevelProgress* progress =
        ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().GetMapProgress(1)->FindLevelProgress(1);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->numLosses, 1u);

    // 20 frames of 16 ms, 320 ms in all, do not end the level without the report.
    Run(16, 20);
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateLost);
    FinishCharacters();
    Run(16, 1);
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateEnded);
    // The characters' later reports no longer reach the lost state.
    FinishCharacters();
    Run(16, 1);
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateEnded);
    auto* ended = dynamic_cast<GameEndedState*>(game.GetStateTable()->Get(Game::kStateEnded));
    ASSERT_NE(ended, nullptr);
    EXPECT_FALSE(ended->WasEndlessLevel());
}

TEST_F(GameLostStateTest, WithoutTheCharactersReportTheLevelEndsAfterTenSecondsWithALogLine)
{
    Game& game = Lose("level_0001", 1);
    testing::internal::CaptureStderr();
    // 99 frames of 100 ms make 9900 ms, just short of the limit; the single frame after them
    // reaches 10000 ms.
    Run(100, 99);
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateLost);
    Run(100, 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateEnded);
    EXPECT_NE(log.find("did not report"), std::string::npos) << log;
}

TEST_F(GameLostStateTest, TheWantedPigEscapesExactlyOncePerLoss)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    EventService& events = *EventService::Find();
    events.SetSaveData(&player.GetEventSaveDataService());
    Engine::SharedPtr<EventWantedPigsProperties> wanted(new EventWantedPigsProperties());
    wanted->pigs = {"Grunt"};
    wanted->SetEventType("Wanted_Pigs");
    wanted->SetState(EventProperties::kStateActive);
    // The number of the level lost below, which makes that level the wanted pig's.
    wanted->SetWantedPigLevel(5);
    events.AddEvent(wanted.Get());

    Lose("level_0005", 5);
    EXPECT_TRUE(Game::IsWantedPigLevel());
    // Placed again at once: with no escape window of its own it stays where it was.
    EXPECT_TRUE(wanted->IsWantedPigLevelSelected());
    EXPECT_EQ(player.GetEventSaveDataService().GetWantedPigsLevelNumber(), 5u);
    EXPECT_EQ(player.GetEventSaveDataService().GetNumberOfEscapes(), 1u);
    // The level it got away from is the one its next search passes over.
    EXPECT_EQ(player.GetEventSaveDataService().GetPreviousWantedPigsLevelNumber(), 5u);
    EXPECT_TRUE(wanted->HasEscaped());
    EXPECT_EQ(wanted->GetEscapes(), 1u);
    // Takes the game on past the lost state, to show that leaving it records no second escape.
    FinishCharacters();
    Run(16, 3);
    EXPECT_EQ(player.GetEventSaveDataService().GetNumberOfEscapes(), 1u);

    const auto analytics = AnalyticsEvents();
    ASSERT_FALSE(analytics.empty());
    EXPECT_EQ(analytics.back().first, "wanted_pig_escaped");
    EXPECT_EQ(analytics.back().second.back(), std::make_pair(std::string("new_pig_level"), std::string("5")));

    // The escape widens only that search: the next level start ends it.
    Start(LoadDetails("level_0001", 1));
    EXPECT_FALSE(wanted->HasEscaped());
}

TEST_F(GameLostStateTest, AnOrdinaryLevelRecordsNoEscape)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    EventService::Find()->SetSaveData(&player.GetEventSaveDataService());
    Lose("level_0005", 5);
    EXPECT_FALSE(Game::IsWantedPigLevel());
    EXPECT_EQ(player.GetEventSaveDataService().GetNumberOfEscapes(), 0u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
