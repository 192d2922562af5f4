#include "engine/Scenegraph/Node.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/Game.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/tests/LevelTesting.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using GameCellTransformTest = Testing::LevelTest;

TEST_F(GameCellTransformTest, EffectsTurnWithTheCentreBubbleOnTurningBoardsOnly)
{
    const Engine::Quaternion turned(Engine::Vec3(0.0f, 0.0f, 1.0f), 0.5f);
    for (const char* file : {"level_0008", "level_0001"}) {
        SCOPED_TRACE(file);
        Game& game = Start(LoadDetails(file, 8));
        PuzzleBoardManager& board = *game.GetBoardManager();
        const bool turning = game.GetObjectiveType() == PuzzleBoardManager::kRotatingObjective;
        if (Engine::Node* centre = board.GetRotationCentreNode())
            centre->SetRotation(turned);
        const Game::Cell cell(3, 2);
        Engine::Vec2 position;
        Engine::Quaternion rotation;
        game.GetCellScreenTransform(cell, position, rotation);
        const Engine::Vec2 expected = board.GetGeometry().GridToWorld(cell, true);
        EXPECT_EQ(position.x, expected.x);
        EXPECT_EQ(position.y, expected.y);
        const Engine::Quaternion want = turning ? turned : Engine::Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_EQ(rotation.z, want.z);
        EXPECT_EQ(rotation.w, want.w);
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
