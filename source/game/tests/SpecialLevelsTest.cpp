#include "source/game/Game.h"
#include "source/game/PackEventManager.h"
#include "source/game/PackHitEvent.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/actors/ActorPackBubble.h"
#include "source/game/tests/LevelTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Cell = Game::Cell;
using SpecialLevelsTest = Testing::LevelTest;

// The tests' authored levels of special bubbles, each played by the real Game: the
// level holds its specials where it was drawn, and a plain shot landing under one sets it off.
TEST_F(SpecialLevelsTest, EachSpecialOfTheAuthoredLevelsIsInPlaceAndGoesOffWhenAShotLandsUnderIt)
{
    struct Case {
        const char* level;
        std::vector<std::pair<Cell, int32_t>> specials;
        Cell trigger;
        // What the special left behind, on the settled board.
        std::function<void(Game&, int32_t _shotsBefore)> check;
    };
    const auto kindAt = [](Game& _game, Cell _cell) {
        const ActorPackBubble* bubble = _game.GetBoardManager()->GetModel().GetPackBubbleAt(_cell);
        return bubble != nullptr && bubble->IsOnBoard() ? bubble->GetType().kind : 0;
    };
    const Case cases[] = {
        {"level_0941", {{{6, 5}, 11}, {{2, 3}, 64}}, {6, 5},
         [&](Game& _game, int32_t) {
             for (int16_t column = 1; column <= 11; ++column)
                 EXPECT_EQ(kindAt(_game, {column, 5}), 0) << "the row blast left column " << column;
             EXPECT_NE(kindAt(_game, {6, 4}), 0);
         }},
        {"level_0942", {{{3, 5}, 5}, {{4, 3}, 44}, {{8, 3}, 44}, {{9, 5}, 44}, {{2, 2}, 1}}, {3, 5},
         [&](Game& _game, int32_t) {
             // The spread's mark stays on its cell and the row beside it.
             for (const Cell cell : {Cell(3, 5), Cell(2, 5), Cell(4, 5)})
                 EXPECT_EQ(kindAt(_game, cell), 12) << cell.x << "," << cell.y;
         }},
        {"level_0943", {{{2, 5}, 37}, {{6, 5}, 38}, {{10, 5}, 65}}, {2, 5},
         [&](Game& _game, int32_t) { EXPECT_EQ(kindAt(_game, {2, 5}), 1) << "the splash took the paint"; }},
        {"level_0944", {{{2, 3}, 46}, {{6, 3}, 14}, {{10, 3}, 47}}, {2, 3},
         [&](Game& _game, int32_t _shotsBefore) { EXPECT_EQ(_game.GetShotsLeft(), _shotsBefore + 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Game& game = Start(LoadDetails(c.level, 9));
        PlayIntro();
        PuzzleBoardManager& board = *game.GetBoardManager();
        PuzzleBoardModel& model = board.GetModel();
        for (const auto& [cell, kind] : c.specials)
            EXPECT_EQ(kindAt(game, cell), kind) << cell.x << "," << cell.y;

        PackHitEvent hit;
        hit.shotCell = model.GetGrid().GetNeighbourCell(c.trigger, 6);
        hit.targetCell = hit.touchedCell = c.trigger;
        hit.cellCentre = board.GetGeometry().GridToWorld(hit.shotCell, true);
        hit.direction = Engine::Vec2(0.0f, -1.0f);
        hit.bubbleType = BubbleBase::BubbleType{1, 4, 0};
        const int32_t shots = game.GetShotsLeft();
        ASSERT_TRUE(board.TryAttachShot(hit));
        for (int frame = 0; frame < 400 && !model.GetPackEventManager().IsIdle(); ++frame)
            game.Update(16);
        c.check(game, shots);
        EXPECT_NE(kindAt(game, c.trigger), c.specials.front().second) << "the special did not go off";
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
