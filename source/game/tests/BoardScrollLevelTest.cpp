#include "source/game/base/BoardGeometry.h"
#include "source/game/Game.h"
#include "source/game/GameStartedState.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/tests/LevelTesting.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Kelvane::Fizzgrove {
namespace {

using BoardScrollLevelTest = Testing::LevelTest;

TEST(IntroScrollProgressTest, EachRowLeftAddsAnEighthUpToTheTopSpeed)
{
    struct Case {
        int32_t rowsLeft;
        bool endless;
        float progress;
    };
    const Case cases[] = {{22, false, 1.0f}, {8, false, 1.0f}, {4, false, 0.5f}, {0, false, 0.0f},
                          // More scrolls than rows counted must not turn the board around.
                          {-3, false, 0.0f}, {22, true, 0.6f}, {0, true, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowsLeft);
        EXPECT_FLOAT_EQ(GameStartedState::IntroScrollProgress(c.rowsLeft, c.endless), c.progress);
    }
}

TEST_F(BoardScrollLevelTest, TheTallLevelScrollsIntoViewDuringTheIntroFastThenSlowing)
{
    // 30 rows of bubbles, 8 in sight: 22 rows to scroll, so the intro starts at its top speed.
    Game& game = Start(LoadDetails("level_0933", 9));
    PuzzleBoardManager& board = *game.GetBoardManager();
    PuzzleBoardModel& model = board.GetModel();
    EXPECT_FLOAT_EQ(board.GetScrollSpeed(), 5.0f);
    EXPECT_FALSE(board.IsScrollEnabled());

    float slowest = 5.0f;
    int scrollFrames = 0;
    ASSERT_TRUE(Testing::PlayThroughIntro(game, [&] {
        game.Update(16);
        if (board.IsScrolling()) {
            ++scrollFrames;
            slowest = std::min(slowest, board.GetScrollSpeed());
        }
    }));
    ASSERT_GT(scrollFrames, 0);
    // The last rows come in at close to the normal speed.
    EXPECT_LT(slowest, 1.6f);

    // At rest with the lowest row on the bottom visible row, and play at the normal speed.
    ASSERT_FALSE(board.IsScrolling());
    EXPECT_TRUE(board.IsScrollEnabled());
    EXPECT_EQ(model.GetLowestRow() - model.GetRowOffset(), model.GetVisibleRows());
    EXPECT_EQ(board.GetGeometry().GetScrollOffsetY(), 0);
    EXPECT_EQ(board.GetGeometry().GetParity(), model.GetGridParity());
    EXPECT_NEAR(board.GetBoardTop(), board.GetGeometry().GridToWorld({0, 0}, true).y, 0.01f);
    EXPECT_FLOAT_EQ(board.GetScrollSpeed(), 1.5f);
    // The shot trace and the launcher view see the board's top below the screen's top.
    EXPECT_GT(game.GetTopRowIndicator(), 0);
    EXPECT_EQ(game.GetTopRowIndicator(), model.GetFirstLiveRow());
}

TEST_F(BoardScrollLevelTest, ATimedLevelStartsAtTheTopIntroSpeedAndPlaysAtTheFastSpeed)
{
    Game& game = Start(LoadDetails("level_0913", 13));
    EXPECT_FLOAT_EQ(game.GetBoardManager()->GetScrollSpeed(), 5.0f);
    PlayIntro();
    ASSERT_EQ(game.GetCurrentStateId(), Game::kStatePlaying);
    EXPECT_FLOAT_EQ(game.GetBoardManager()->GetScrollSpeed(), 3.0f);
}

} // namespace
} // namespace Kelvane::Fizzgrove
