#include "source/game/base/BoardGeometry.h"
#include "source/game/Game.h"
#include "source/game/PackEventManager.h"
#include "source/game/PackHitEvent.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/PuzzleBoardView.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/tests/LevelTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <typeinfo>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Cell = Game::Cell;
using SpecialLevelsTest = Testing::LevelTest;
using BubbleType = BubbleBase::BubbleType;

int32_t KindAt(Game& _game, Cell _cell)
{
    const ActorPackBubble* bubble = _game.GetBoardManager()->GetModel().GetPackBubbleAt(_cell);
    return bubble != nullptr && bubble->IsOnBoard() ? bubble->GetType().kind : 0;
}

// A player's shot of the type comes to rest under the cell, touching its bubble;
// the board then runs until its pack events are done.
bool LandUnder(Game& _game, Cell _touched, const BubbleType& _shot)
{
    PuzzleBoardManager& board = *_game.GetBoardManager();
    PuzzleBoardModel& model = board.GetModel();
    PackHitEvent hit;
    hit.shotCell = model.GetGrid().GetNeighbourCell(_touched, 6);
    hit.targetCell = hit.touchedCell = _touched;
    hit.cellCentre = board.GetGeometry().GridToWorld(hit.shotCell, true);
    hit.direction = Engine::Vec2(0.0f, -1.0f);
    hit.bubbleType = _shot;
    if (!board.TryAttachShot(hit))
        return false;
    for (int frame = 0; frame < 400 && !model.GetPackEventManager().IsIdle(); ++frame)
        _game.Update(16);
    return true;
}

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
    const Case cases[] = {
        {"level_0941", {{{6, 5}, 11}, {{2, 3}, 64}}, {6, 5},
         [&](Game& _game, int32_t) {
             for (int16_t column = 1; column <= 11; ++column)
                 EXPECT_EQ(KindAt(_game, {column, 5}), 0) << "the row blast left column " << column;
             EXPECT_NE(KindAt(_game, {6, 4}), 0);
         }},
        {"level_0942", {{{3, 5}, 5}, {{4, 3}, 44}, {{8, 3}, 44}, {{9, 5}, 44}, {{2, 2}, 1}}, {3, 5},
         [&](Game& _game, int32_t) {
             // The spread's mark stays on its cell and the row beside it.
             for (const Cell cell : {Cell(3, 5), Cell(2, 5), Cell(4, 5)})
                 EXPECT_EQ(KindAt(_game, cell), 12) << cell.x << "," << cell.y;
         }},
        {"level_0943", {{{2, 5}, 37}, {{6, 5}, 38}, {{10, 5}, 65}}, {2, 5},
         [&](Game& _game, int32_t) { EXPECT_EQ(KindAt(_game, {2, 5}), 1) << "the splash took the paint"; }},
        {"level_0944", {{{2, 3}, 46}, {{6, 3}, 14}, {{10, 3}, 47}}, {2, 3},
         [&](Game& _game, int32_t _shotsBefore) { EXPECT_EQ(_game.GetShotsLeft(), _shotsBefore + 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Game& game = Start(LoadDetails(c.level, 9));
        PlayIntro();
        for (const auto& [cell, kind] : c.specials)
            EXPECT_EQ(KindAt(game, cell), kind) << cell.x << "," << cell.y;

        const int32_t shots = game.GetShotsLeft();
        ASSERT_TRUE(LandUnder(game, c.trigger, BubbleBase::BubbleType{1, 4, 0}));
        c.check(game, shots);
        EXPECT_NE(KindAt(game, c.trigger), c.specials.front().second) << "the special did not go off";
    }
}

// The special shots whose landing acts on the board, each shot into the plain
// rows of an authored level under a plain bubble.
TEST_F(SpecialLevelsTest, SpecialShotsLandingInTheRealGameActOnTheBoard)
{
    const Cell touched(7, 3);
    const auto count = [](Game& _game, const std::function<bool(const BubbleType&)>& _test) {
        int32_t n = 0;
        for (const auto& [cell, entry] : _game.GetBoardManager()->GetModel().GetGrid().GetEntries()) {
            if (entry.value != nullptr && entry.value->IsOnBoard() && _test(entry.value->GetType()))
                ++n;
        }
        return n;
    };
    const struct {
        int32_t kind;
        const char* what;
    } cases[] = {{13, "the line clears the column"},
                 {41, "every bubble of the touched type goes"},
                 {48, "every bubble of the touched colour goes"},
                 {61, "the shot turns wild"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game& game = Start(LoadDetails("level_0944", 9));
        PlayIntro();
        const BubbleType target = game.GetBoardManager()->GetModel().GetPackBubbleAt(touched)->GetType();
        ASSERT_EQ(target.kind, 1);
        PuzzleBoardManager& board = *game.GetBoardManager();
        const Cell landing = board.GetModel().GetGrid().GetNeighbourCell(touched, 6);
        // The bubbles straight above the landing cell.
        PuzzleBoardModel::Cells column;
        PuzzleBoardModel::Cells empty;
        const Engine::Vec2 centre = board.GetGeometry().GridToWorld(landing, true);
        board.GetModel().SplitAlongSegment(centre, centre - Engine::Vec2(0.0f, 1.0f), column, empty);
        ASSERT_TRUE(LandUnder(game, touched, BubbleType{c.kind, 0, 0}));
        switch (c.kind) {
        case 13:
            ASSERT_GT(column.GetCount(), 0u);
            for (const Cell cell : column)
                EXPECT_EQ(KindAt(game, cell), 0) << cell.x << "," << cell.y;
            EXPECT_EQ(KindAt(game, landing), 0) << "the line goes with its column";
            EXPECT_GT(count(game, [](const BubbleType&) { return true; }), 0);
            break;
        case 41: EXPECT_EQ(count(game, [&](const BubbleType& _t) { return _t == target; }), 0); break;
        case 48:
            EXPECT_EQ(count(game, [&](const BubbleType& _t) { return _t.colour == target.colour; }), 0);
            EXPECT_GT(count(game, [](const BubbleType&) { return true; }), 0);
            break;
        default: EXPECT_EQ(KindAt(game, landing), 68);
        }
    }
}

// Where the board layer's plain timeline nodes stand, in the board's pixels (the cell overlays;
// pops and splats are nodes of their own).
std::vector<Engine::Vec2> OverlayPositions(Game& _game)
{
    std::vector<Engine::Vec2> positions;
    Engine::Node* layer = _game.GetBoardManager()->GetView().GetBubbleLayer()->GetParent();
    for (uint32_t i = 0; i < layer->GetChildCount(); ++i) {
        Engine::Node* child = layer->GetChildAt(i);
        if (typeid(*child) == typeid(Engine::FlashPlayerNode) && child->GetTransform() != nullptr) {
            const Engine::Vec3 at = child->GetTransform()->GetPosition();
            positions.emplace_back(at.x, at.y);
        }
    }
    return positions;
}

TEST_F(SpecialLevelsTest, AColumnBlastSweepsItsOverlayOverTheCellsAboveAndBelowIt)
{
    const Cell blast(2, 3);
    Game& game = Start(LoadDetails("level_0941", 9));
    PlayIntro();
    ASSERT_EQ(KindAt(game, blast), 64);
    PuzzleBoardManager& board = *game.GetBoardManager();
    const float blastY = board.GetGeometry().GridToWorld(blast, true).y;
    const float rowHeight = std::fabs(board.GetGeometry().GridToWorld(Cell(2, 4), true).y - blastY);

    // Set off as a chain reaction reaches it.
    board.GetModel().GetPackEventManager().QueueActivate(board.GetModel().GetPackBubbleAt(blast), false, true, 0);
    // Each row the sweep reaches, counted by its distance from the blast's row (negative above).
    std::set<int> rows;
    for (int frame = 0; frame < 400 && !(board.GetModel().GetPackEventManager().IsIdle() && !rows.empty()); ++frame) {
        game.Update(16);
        for (const Engine::Vec2& at : OverlayPositions(game))
            rows.insert(int(std::lround((at.y - blastY) / rowHeight)));
    }
    std::string seen;
    for (const int row : rows)
        seen += std::to_string(row) + " ";
    SCOPED_TRACE("rows with an overlay: " + seen);
    EXPECT_EQ(KindAt(game, blast), 0) << "the blast went off";
    EXPECT_TRUE(rows.count(0)) << "its own cell";
    EXPECT_TRUE(rows.count(-1) && rows.count(-2)) << "the rows above it";
    EXPECT_TRUE(rows.count(1) && rows.count(2)) << "the rows below it";
}

} // namespace
} // namespace Kelvane::Fizzgrove
