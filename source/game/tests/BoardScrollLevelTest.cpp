#include "source/game/BoardGeometry.h"
#include "source/game/Game.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/tests/LevelTesting.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using BoardScrollLevelTest = Testing::LevelTest;

TEST_F(BoardScrollLevelTest, TheTallLevelScrollsInPlayAndRestsWithTheCeilingAboveItsTopRow)
{
    // 30 rows of bubbles, 8 in sight.
    Game& game = Start(LoadDetails("level_0933", 9));
    PlayIntro();
    PuzzleBoardManager& board = *game.GetBoardManager();
    PuzzleBoardModel& model = board.GetModel();
    board.SetScrollEnabled(true);
    bool scrolled = false;
    for (int frame = 0; frame < 3000; ++frame) {
        game.Update(16);
        scrolled = scrolled || board.IsScrolling();
        if (scrolled && !board.IsScrolling())
            break;
    }
    ASSERT_TRUE(scrolled);
    ASSERT_FALSE(board.IsScrolling());
    // In sight: the lowest row lies within the visible rows under the row offset.
    EXPECT_EQ(model.GetLowestRow() - model.GetRowOffset(), model.GetVisibleRows());
    EXPECT_EQ(board.GetGeometry().GetScrollOffsetY(), 0);
    EXPECT_EQ(board.GetGeometry().GetParity(), model.GetGridParity());
    EXPECT_NEAR(board.GetBoardTop(), board.GetGeometry().GridToWorld({0, 0}, true).y, 0.01f);
}

} // namespace
} // namespace Kelvane::Fizzgrove
