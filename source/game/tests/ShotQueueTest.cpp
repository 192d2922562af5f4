/*
 * Plays a shot queue over a small hand-built board and checks which bubbles it offers. Each test
 * loads cells into the rig and then fills the queue, because the draws depend on the colours the
 * board holds. A shot is played as ClearCurrentEntry followed by AdvanceQueue, whose first
 * argument is the number of shots left. The tests cover the weighted draw, preset colours,
 * replacing a colour that has left the board, and a three-bubble ring that shrinks as the shots
 * run out.
 */
#include "engine/Application/Application.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/tests/LocalEventTesting.h"
#include "source/game/ShotQueue.h"
#include "source/game/actors/tests/BubbleTypeTesting.h"
#include "source/game/tests/BoardTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;
using Tests::Colour;

// A board of the level's real pool with a shot queue over it; draws are seeded.
class ShotQueueTest : public ::testing::Test {
protected:
    ShotQueueTest()
    {
        // rand() is global to the process, so reseeding here gives each test the same draws
        // whichever tests ran before it.
        std::srand(7);
        m_queue.SetBubbleLogic(m_rig.logic.get());
    }

    // _count bubbles of the colour along row _row.
    static void AddRow(std::vector<std::pair<Cell, BubbleType>>& _cells, int16_t _row, int32_t _colour, int _count)
    {
        // Appends to the list, so several calls build up a board row by row; nothing reaches the
        // model until the rig loads the list.
        for (int16_t x = 0; x < _count; ++x)
            _cells.push_back({{x, _row}, Colour(_colour)});
    }

    // Declared before the queue, which takes the rig's model pointer in its initializer; swapping
    // the two members would read the rig before it is built.
    BoardRig m_rig;
    ShotQueue m_queue{m_rig.model.get()};
};

TEST_F(ShotQueueTest, AOneColourBoardOffersOnlyThatColourEvenAtWeightZero)
{
    std::vector<std::pair<Cell, BubbleType>> cells;
    AddRow(cells, 0, 5, 4);
    m_rig.Load(cells);
    m_queue.FillQueue(false);
    // Eight shots outlast the starting weight of 4, so the later draws happen with the only colour
    // at weight zero. They must still give colour 5, and the weight must stop at 0 instead of
    // going negative.
    for (int shot = 0; shot < 8; ++shot) {
        EXPECT_EQ(m_queue.GetCurrentEntry(), Colour(5));
        EXPECT_EQ(m_queue.PeekNextEntry(), Colour(5));
        m_queue.ClearCurrentEntry();
        m_queue.AdvanceQueue(30, false);
    }
    EXPECT_EQ(m_queue.GetColourWeight(5), 0);
}

TEST_F(ShotQueueTest, TheBubbleShownNextIsTheOneLoadedAfterAShot)
{
    std::vector<std::pair<Cell, BubbleType>> cells;
    // Rows 0 to 3 hold colours 1 to 4, six bubbles each, so the draw has a real choice and a match
    // between the shown and the loaded bubble is not forced by the board.
    for (int16_t row = 0; row < 4; ++row)
        AddRow(cells, row, row + 1, 6);
    m_rig.Load(cells);
    m_queue.FillQueue(false);
    for (int shot = 0; shot < 12; ++shot) {
        // Copied before the shot, since advancing the queue changes what the next entry is.
        const BubbleType shown = m_queue.PeekNextEntry();
        m_queue.ClearCurrentEntry();
        m_queue.AdvanceQueue(30, false);
        EXPECT_EQ(m_queue.GetCurrentEntry(), shown) << "shot " << shot;
    }
}

TEST_F(ShotQueueTest, ShootingAColourLowersItsWeightAndTheDrawWalksCountTimesWeight)
{
    std::vector<std::pair<Cell, BubbleType>> cells;
    AddRow(cells, 0, 2, 2);
    AddRow(cells, 1, 7, 5);
    m_rig.Load(cells);
    m_queue.FillQueue(false);
    for (int shot = 0; shot < 3; ++shot) {
        // Forces colour 7 into the launcher so that the result does not depend on the draw: three
        // shots take its weight from 4 to 1, and the other colours stay at 4.
        m_queue.SetCurrentEntry(Colour(7));
        m_queue.ClearCurrentEntry();
        m_queue.AdvanceQueue(30, false);
    }
    for (int32_t colour = 1; colour <= 8; ++colour)
        EXPECT_EQ(m_queue.GetColourWeight(colour), colour == 7 ? 1 : 4) << "colour " << colour;
    m_queue.CountBoardColours();
    EXPECT_EQ(m_queue.GetColourCount(2), 2);
    EXPECT_EQ(m_queue.GetColourCount(7), 5);
    // Count times weight gives 2 * 4 = 8 for colour 2 and 5 * 1 = 5 for colour 7, 13 in total. The
    // walk compares inclusively, so a draw of 8 still falls to colour 2 and 9 to 12 fall to colour
    // 7.
    for (int32_t r = 0; r < 13; ++r)
        EXPECT_EQ(m_queue.ColourForDraw(r), r <= 8 ? 2 : 7) << "r " << r;
}

TEST_F(ShotQueueTest, PresetColoursComeFirstInOrder)
{
    std::vector<std::pair<Cell, BubbleType>> cells;
    AddRow(cells, 0, 1, 3);
    m_rig.Load(cells);
    // Has to be set before the fill, which takes the first two presets, 4 and 8. The third goes to
    // the next draw, and once the list is used up the draw returns to the board's only colour, 1.
    // The presets need not be on the board.
    m_queue.GetPresetColours() = {4, 8, 2};
    m_queue.FillQueue(false);
    EXPECT_EQ(m_queue.GetQueueEntries(), (std::vector<BubbleType>{Colour(4), Colour(8)}));
    EXPECT_EQ(m_queue.NextShotType(false, true), Colour(2));
    EXPECT_EQ(m_queue.NextShotType(false, true), Colour(1));
}

TEST_F(ShotQueueTest, AnEmptyBoardMakesEveryColourUsableAndDrawsFromTheSpawnLogic)
{
    m_rig.Load({});
    m_queue.FillQueue(false);
    for (const BubbleType& entry : m_queue.GetQueueEntries()) {
        EXPECT_GE(entry.colour, 1);
        EXPECT_LE(entry.colour, 8);
    }
    EXPECT_TRUE(m_queue.IsQueueEntryUsable(Colour(3), true));
    EXPECT_FALSE(m_queue.IsQueueEntryUsable(Colour(0), true));
    EXPECT_FALSE(m_queue.IsQueueEntryUsable(BubbleBase::kEmptyType, true));
    // A bubble of kind 13 is usable with colour 0, although the plain Colour(0) is refused above.
    EXPECT_TRUE(m_queue.IsQueueEntryUsable(BubbleType{13, 0, 0}, true));
}

TEST_F(ShotQueueTest, AColourLeavingTheBoardIsReplacedInTheRing)
{
    std::vector<std::pair<Cell, BubbleType>> cells;
    AddRow(cells, 0, 4, 3);
    m_rig.Load(cells);
    m_queue.FillQueue(false);
    // Colour 2 is not on the board, so the refresh swaps it for 4, reports a change and keeps the
    // replaced bubble as the backup. The second refresh finds nothing to replace and returns
    // false.
    m_queue.SetCurrentEntry(Colour(2));
    EXPECT_TRUE(m_queue.RefreshForBoard());
    EXPECT_EQ(m_queue.GetCurrentEntry(), Colour(4));
    EXPECT_EQ(m_queue.GetCurrentBackup(), Colour(2));
    EXPECT_FALSE(m_queue.RefreshForBoard());
}

// The ring never shows more bubbles than shots are left.
class TripleSwapQueueTest : public ShotQueueTest {
protected:
    TripleSwapQueueTest()
    {
        // The event has to be running before a test fills the queue: with it the ring shows three
        // bubbles, where the preset test above gets two.
        Testing::UseLocalEvents(m_app).StartOrExtendEvent("Triple_Swap", 600, 0);
    }

    int Shown() const
    {
        int shown = 0;
        // Used-up slots stay in the ring as the empty type, so the size of the entry list would
        // not tell how many bubbles are shown.
        for (const BubbleType& entry : m_queue.GetQueueEntries())
            shown += entry == BubbleBase::kEmptyType ? 0 : 1;
        return shown;
    }

    WindowlessApplication m_app;
};

TEST_F(TripleSwapQueueTest, WithTwoShotsLeftASlotEmptiesAfterEachShot)
{
    std::vector<std::pair<Cell, BubbleType>> cells;
    AddRow(cells, 0, 1, 3);
    AddRow(cells, 1, 2, 3);
    m_rig.Load(cells);
    m_queue.FillQueue(false);
    ASSERT_EQ(Shown(), 3);
    m_queue.ClearCurrentEntry();
    // Two shots left allow only two bubbles in a ring of three, so one slot stays empty. It must
    // not be the current one, or the player would have a shot left and nothing to fire.
    m_queue.AdvanceQueue(2, false);
    EXPECT_EQ(Shown(), 2);
    EXPECT_NE(m_queue.GetCurrentEntry(), BubbleBase::kEmptyType);
    m_queue.ClearCurrentEntry();
    m_queue.AdvanceQueue(1, false);
    EXPECT_EQ(Shown(), 1);
    EXPECT_NE(m_queue.GetCurrentEntry(), BubbleBase::kEmptyType);
}

} // namespace
} // namespace Kelvane::Fizzgrove
