#include "source/game/PackEventManager.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/actors/ActorPackBubble.h"
#include "source/game/tests/BoardTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;

const BubbleType kSpecialsBlue{1, 2, 0};

std::vector<int32_t> s_specialSounds;

class BoardSpecialsTest : public ::testing::Test {
protected:
    BoardSpecialsTest()
    {
        s_specialSounds.clear();
        PuzzleBoardModel::s_playSound = [](int32_t _sound) { s_specialSounds.push_back(_sound); };
    }
    ~BoardSpecialsTest() override { PuzzleBoardModel::s_playSound = nullptr; }

    // The pack events run in 1 ms steps for _ms; each cell is stamped with the
    // time at which _reached first held for it.
    std::map<std::string, uint32_t> Trace(const std::vector<Cell>& _cells, uint32_t _ms,
                                          const std::function<bool(Cell)>& _reached)
    {
        std::map<std::string, uint32_t> times;
        for (uint32_t t = 0; t <= _ms; ++t) {
            m_rig.model->UpdatePackEvents(t == 0 ? 0 : 1);
            for (const Cell cell : _cells) {
                if (times.count(ToString(cell)) == 0 && _reached(cell))
                    times[ToString(cell)] = t;
            }
        }
        return times;
    }

    bool HasKind(Cell _cell, int32_t _kind) const
    {
        const ActorPackBubble* bubble = m_rig.At(_cell);
        return bubble != nullptr && bubble->GetType().kind == _kind;
    }

    bool Popped(Cell _cell) const
    {
        for (const BubblePopInfo& pop : m_rig.listener.pops) {
            if (pop.cell == _cell)
                return true;
        }
        return false;
    }

    // Full rows of plain bubbles from row 0 down, so nothing falls, with the given cells over them.
    void LoadOverFullRows(int16_t _rows, const std::vector<std::pair<Cell, BubbleType>>& _cells)
    {
        std::map<std::string, std::pair<Cell, BubbleType>> board;
        for (int16_t row = 0; row < _rows; ++row) {
            for (int16_t column = 0; column < 13; ++column)
                board[ToString({column, row})] = {{column, row}, kSpecialsBlue};
        }
        for (const auto& cell : _cells)
            board[ToString(cell.first)] = cell;
        std::vector<std::pair<Cell, BubbleType>> cells;
        for (const auto& [key, cell] : board)
            cells.push_back(cell);
        m_rig.Load(cells);
    }

    BoardRig m_rig;
};

TEST_F(BoardSpecialsTest, ASpreadingBubbleTakesItsNeighboursFiftyMillisecondsApart)
{
    const Cell centre(6, 5);
    LoadOverFullRows(9, {{centre, BubbleType{5, 0, 0}}});
    PuzzleBoardModel::Cells ring;
    m_rig.model->GetCellsInRings(centre, 1, ring);
    std::vector<Cell> neighbours(ring.begin() + 1, ring.end());
    m_rig.model->SpreadFromBubble(m_rig.At(centre));
    EXPECT_TRUE(HasKind(centre, 12));
    const auto times = Trace(neighbours, 400, [&](Cell _cell) { return HasKind(_cell, 12); });
    ASSERT_EQ(times.size(), 6u);
    for (size_t k = 0; k < neighbours.size(); ++k)
        EXPECT_EQ(times.at(ToString(neighbours[k])), 50u * (k + 1)) << ToString(neighbours[k]);
}

TEST_F(BoardSpecialsTest, LavaRunsOneHundredTwentyMillisecondsAStepAndNeverIntoTheOuterColumns)
{
    // Right from (5, 5); left from column 2.
    LoadOverFullRows(10, {{{5, 5}, BubbleType{44, 0, 0x200000}}, {{2, 8}, BubbleType{44, 0, 0x40000}}});
    m_rig.model->ApplyLavaBubbleChanges(m_rig.At({5, 5}));
    m_rig.model->ApplyLavaBubbleChanges(m_rig.At({2, 8}));
    EXPECT_TRUE(HasKind({5, 5}, 45));
    const std::vector<Cell> cells{{6, 5}, {7, 5}, {8, 5}, {9, 5}, {1, 8}, {0, 8}};
    const auto times = Trace(cells, 600, [&](Cell _cell) { return HasKind(_cell, 45); });
    // The third step comes out a millisecond short, as single precision has it.
    EXPECT_EQ(times, (std::map<std::string, uint32_t>{{"(6,5)", 120}, {"(7,5)", 240}, {"(8,5)", 359}, {"(1,8)", 120}}));
    EXPECT_TRUE(HasKind({0, 8}, 1));
}

TEST_F(BoardSpecialsTest, DamageTakesSixTenthsAHitAndPopsAtNothingLeft)
{
    m_rig.Load({{{4, 3}, BubbleType{1, 2, 0x4000}}});
    ActorPackBubble* bubble = m_rig.At({4, 3});
    bubble->m_level = 1.0f;
    m_rig.model->DamageBubble(bubble, 1);
    EXPECT_NEAR(bubble->m_level, 0.4f, 1e-6f);
    EXPECT_EQ(s_specialSounds, std::vector<int32_t>{330});
    EXPECT_FALSE(Popped({4, 3}));
    m_rig.model->DamageBubble(bubble, 1);
    EXPECT_TRUE(Popped({4, 3}));
    EXPECT_EQ(s_specialSounds.size(), 1u);
}

TEST_F(BoardSpecialsTest, AColumnBlastZigzagsUpAndDownOneRowEvery195Milliseconds)
{
    // The blast at (6, 10): up-right then up-left above, down-right then down-left below.
    const Cell source(6, 10);
    std::vector<Cell> above{source};
    std::vector<Cell> below{source};
    for (int i = 0; i < 3; ++i) {
        above.push_back(m_rig.model->GetGrid().GetNeighbourCell(above.back(), i % 2 == 0 ? 2 : 1));
        below.push_back(m_rig.model->GetGrid().GetNeighbourCell(below.back(), i % 2 == 0 ? 6 : 5));
    }
    std::vector<std::pair<Cell, BubbleType>> cells{{source, BubbleType{64, 0, 0}}};
    std::vector<Cell> hit;
    for (size_t i = 1; i < above.size(); ++i) {
        cells.push_back({above[i], kSpecialsBlue});
        cells.push_back({below[i], kSpecialsBlue});
        hit.push_back(above[i]);
        hit.push_back(below[i]);
    }
    LoadOverFullRows(14, cells);
    m_rig.model->ActivateKind64(m_rig.At(source));
    const auto times = Trace(hit, 800, [&](Cell _cell) { return Popped(_cell); });
    ASSERT_EQ(times.size(), hit.size());
    for (size_t i = 1; i < above.size(); ++i) {
        const uint32_t expected[] = {0, 195, 390, 585};
        EXPECT_EQ(times.at(ToString(above[i])), expected[i]) << ToString(above[i]);
        EXPECT_EQ(times.at(ToString(below[i])), expected[i]) << ToString(below[i]);
    }
}

TEST_F(BoardSpecialsTest, ARowBlastReachesSpecialsSixtyMillisecondsAColumnAndPopsThePlainOnesStaggered)
{
    // The blast at (6, 5); lava bubbles (no directions) two columns right and four left.
    LoadOverFullRows(8, {{{6, 5}, BubbleType{11, 0, 0}}, {{8, 5}, BubbleType{44, 0, 0}}, {{2, 5}, BubbleType{44, 0, 0}}});
    m_rig.listener.pops.clear();
    m_rig.model->ActivateKind11(m_rig.At({6, 5}));

    // Every plain bubble of the row pops at once, staggered by half its column distance.
    std::map<std::string, int32_t> steps;
    for (const BubblePopInfo& pop : m_rig.listener.pops)
        steps[ToString(pop.cell)] = pop.delaySteps;
    // (12, 5) lies past the right wall on this board.
    EXPECT_EQ(steps.count("(12,5)"), 0u);
    EXPECT_EQ(steps.at("(11,5)"), 2);
    EXPECT_EQ(steps.at("(0,5)"), 3);
    EXPECT_EQ(steps.at("(7,5)"), 0);
    EXPECT_EQ(steps.at("(1,5)"), 2);
    EXPECT_EQ(steps.count("(8,5)"), 0u);
    EXPECT_EQ(steps.count("(6,4)"), 0u);
    EXPECT_EQ(steps.count("(6,5)"), 1u);

    // Each lava bubble's reaction (its burst queued 50 ms behind merges into it) runs at 60 ms a
    // column and pops it.
    const std::vector<Cell> lava{{8, 5}, {2, 5}};
    for (const Cell cell : lava)
        EXPECT_TRUE(m_rig.model->GetPackEventManager().HasPendingActivation(m_rig.At(cell))) << ToString(cell);
    const auto popped = Trace(lava, 400, [&](Cell _cell) { return Popped(_cell); });
    EXPECT_EQ(popped, (std::map<std::string, uint32_t>{{"(8,5)", 120}, {"(2,5)", 240}}));
}

TEST_F(BoardSpecialsTest, FlushingNoExplosionsLeavesTheMarkedCellsForLater)
{
    m_rig.Load({{{4, 0}, kSpecialsBlue}, {{4, 1}, kSpecialsBlue}});
    m_rig.model->AddPendingRemoval({4, 1});
    m_rig.model->FlushBubbleEvents();
    // Still marked: the flush cleared nothing.
    EXPECT_TRUE(m_rig.model->ClearMarkedBubbles());
    EXPECT_FALSE(m_rig.model->ClearMarkedBubbles());
}

} // namespace
} // namespace Kelvane::Fizzgrove
