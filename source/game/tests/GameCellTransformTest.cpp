#include "engine/Scenegraph/Node.h"
#include "source/game/Characters/PiggyAnimationManager.h"
#include "source/game/Game.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/base/BubbleGraphicsNode.h"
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
        if (Engine::Node* centre = board.GetForecastBubble())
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

// As the intro hands over to play, a turning board's centre bubble plays its intro animation.
TEST_F(GameCellTransformTest, ATurningBoardsCentrePlaysItsIntroAnimationAsPlayStarts)
{
    constexpr int32_t kIntroAnimation = 8;
    Game& game = Start(LoadDetails("level_0008", 8));
    ASSERT_EQ(game.GetObjectiveType(), PuzzleBoardManager::kRotatingObjective);
    PlayIntro();
    const BubbleGraphicsNode* centre = game.GetBoardManager()->GetForecastBubble();
    ASSERT_NE(centre, nullptr);
    ASSERT_TRUE(centre->HasPigAnimationGroup(kIntroAnimation));
    EXPECT_EQ(centre->GetPigManager()->GetImplementation()->GetCurrentGroup(), kIntroAnimation);
}

// A shot resting against a wall is nearer a cell of the board's outer columns, which reach past
// the wall on alternate rows, than the cell inside: it rests in the one inside.
TEST_F(GameCellTransformTest, AShotAgainstAWallRestsInACellBetweenTheWalls)
{
    Game& game = Start(LoadDetails("level_0001", 1));
    const BoardGeometry& geometry = game.GetBoardManager()->GetGeometry();
    const float half = float(geometry.GetGrid().GetCellWidth()) / 2.0f;
    constexpr float kShotRadius = 20.0f;
    int found = 0;
    for (short row = 4; row < 12; ++row) {
        const float y = geometry.GridToWorld(Game::Cell(5, row), true).y;
        for (const float x : {kShotRadius, 640.0f - kShotRadius}) {
            SCOPED_TRACE(testing::Message() << "row " << row << " x " << x);
            const Engine::Vec2 at(x, y);
            int32_t packed = 0;
            // The shot's path back to where it came from: up the middle of the board.
            if (!game.FindFreeCellOnSegment(at, Engine::Vec2(320.0f, 905.0f), &packed))
                continue;
            ++found;
            const Game::Cell cell = Game::Cell::Unpack(uint32_t(packed));
            const Engine::Vec2 centre = geometry.GridToWorld(cell, true);
            EXPECT_GE(centre.x - half, -2.0f) << "cell (" << cell.x << ", " << cell.y << ")";
            EXPECT_LE(centre.x + half, 642.0f) << "cell (" << cell.x << ", " << cell.y << ")";
        }
    }
    EXPECT_GT(found, 8);
}

} // namespace
} // namespace Kelvane::Fizzgrove
