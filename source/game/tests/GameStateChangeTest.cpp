#include "source/game/Game.h"
#include "source/game/GameStateMachine.h"
#include "source/game/tests/LevelTesting.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using GameStateChangeTest = Testing::LevelTest;

TEST_F(GameStateChangeTest, IdsWithoutAStateAreRefusedWithALogLine)
{
    Game& game = Start(LoadDetails("level_0001", 1));
    for (const int32_t id : {-2, 1, 11, 1000}) {
        SCOPED_TRACE(id);
        testing::internal::CaptureStderr();
        game.ChangeState(id);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(std::to_string(id)), std::string::npos);
        EXPECT_EQ(game.GetCurrentStateId(), Game::kStateStarted);
    }
}

TEST_F(GameStateChangeTest, AChangeEndsTheOverrideAndTheCurrentStateResumesUnderIt)
{
    Game& game = Start(LoadDetails("level_0001", 1));
    game.SetOverrideState(Game::kStateInteractiveTutorial);
    ASSERT_NE(game.GetStateMachine()->GetOverride(), nullptr);
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateStarted);
    game.ChangeState(Game::kStateStarted);
    EXPECT_EQ(game.GetStateMachine()->GetOverride(), nullptr);
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateStarted);
}

} // namespace
} // namespace Kelvane::Fizzgrove
