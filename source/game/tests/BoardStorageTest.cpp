/*
 * Tests how a board keeps its bubbles: the lists inside a bubble, the sparse hex grid that maps
 * cells to bubbles, and the table of link offsets by bubble kind. The grid tests share a fixture
 * that owns the bubbles while the grid holds plain pointers to them, and they read the grid back
 * as an ordered list of cells. The link tests go through static calls on one shared table, which
 * the last test deletes and lets fill again.
 */
#include "source/game/BubbleLinkHelper.h"
#include "source/game/PuzzleHexGrid.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Cell = PositionTemplate<short>;
using Engine::Vec2;

// Copies the offsets into a vector, so that one comparison checks their number, order and values
// together.
std::vector<Cell> CellsOf(const BubbleLinkHelper::Offsets& _offsets)
{
    return std::vector<Cell>(_offsets.begin(), _offsets.end());
}

TEST(PuzzleBoardBubble, ListsHoldEachEntryOnceAndResetEmptiesThem)
{
    ActorPackBubble bubble(BubbleBase::BubbleType{1, 2, 0});
    EXPECT_EQ(bubble.m_level, 0.9f);
    EXPECT_EQ(bubble.m_linkType, PuzzleBoardBubble::kSingle);
    bubble.AddLinkOffset({1, 0});
    bubble.AddLinkOffset({1, 0});
    bubble.AddLinkOffset({0, 1});
    EXPECT_EQ(bubble.m_linkOffsets.GetCount(), 2u);
    ActorPackBubble other(BubbleBase::kEmptyType);
    bubble.AddFallingActor(&other);
    bubble.AddFallingActor(&other);
    EXPECT_EQ(bubble.m_fallingActors.GetCount(), 1u);
    // The bubble is not in its own list, so this removal must change nothing; only the next one
    // has an entry to take out.
    bubble.RemoveFallingActor(&bubble);
    bubble.RemoveFallingActor(&other);
    EXPECT_EQ(bubble.m_fallingActors.GetCount(), 0u);
    // Owned: the sanitizer reports any that Reset or the destructor leaves behind.
    bubble.AddFreeBubble(BubbleBase::BubbleType{1, 3, 0}, Vec2(4, 5), 0.5f);
    bubble.AddFreeBubble(BubbleBase::BubbleType{1, 4, 0}, Vec2(-4, 5), 1.0f);
    // This test never resets other, so its entry is left to the destructor, while the two entries
    // of bubble go through Reset.
    other.AddFreeBubble(BubbleBase::BubbleType{1, 4, 0}, Vec2(0, 0), 0.0f);
    ASSERT_EQ(bubble.m_freeBubbles.GetCount(), 2u);
    EXPECT_EQ(bubble.m_freeBubbles[1]->offset, Vec2(-4, 5));

    bubble.m_linkType = PuzzleBoardBubble::kLinkParent;
    bubble.m_primed = bubble.m_popped = true;
    bubble.m_maxLevel = 2.0f;
    // The value differs from both the initial 0.9 and the maximum of 2, so the 2 read after Reset
    // can only come from m_maxLevel.
    bubble.m_level = 0.5f;
    bubble.m_cell = Cell(3, 4);
    bubble.SetPosition(Vec2(10, 10), false);
    bubble.Reset();
    EXPECT_EQ(bubble.GetType(), BubbleBase::kEmptyType);
    EXPECT_EQ(bubble.m_linkType, PuzzleBoardBubble::kSingle);
    EXPECT_FALSE(bubble.m_primed || bubble.m_popped);
    EXPECT_EQ(bubble.m_level, 2.0f);
    EXPECT_EQ(bubble.m_freeBubbles.GetCount() + bubble.m_linkOffsets.GetCount(), 0u);
    // Reset empties the bubble but keeps its place: the cell set above must survive.
    EXPECT_EQ(bubble.m_cell, Cell(3, 4));
}

// Records what a walk hands it.
struct Recorder {
    // The tag is the extra argument given to ForEach, so finding it in the visits shows that the
    // walk passes it on. The check inside ties the key of the entry to the cell the bubble itself
    // stores.
    void Take(ActorPackBubble* _bubble, Cell _cell, int _tag)
    {
        visits.emplace_back(_cell, _tag);
        EXPECT_EQ(_bubble->m_cell, _cell);
    }
    // Receives the grid as the extra argument, so the entry disappears while ForEach is still
    // walking over it.
    void Erase(ActorPackBubble*, Cell _cell, PuzzleHexGrid* _grid) { _grid->Erase(_cell); }
    std::vector<std::pair<Cell, int>> visits;
};

class AcceptEveryOther : public IHexGridCrawler<ActorPackBubble*> {
public:
    void OnCrawlStarted() override {}
    void OnCrawlFinished() override {}
    // Accepts even columns and refuses odd ones, negative ones included, since -1 % 2 is -1 and
    // not 0. The tests pass the crawler as its own data pointer, which the first check relies on.
    bool Visit(Cell _cell, ActorPackBubble*, void* _data) override
    {
        EXPECT_EQ(_data, this);
        ++visits;
        return _cell.x % 2 == 0;
    }
    int visits = 0;
};

class PuzzleHexGridTest : public ::testing::Test {
protected:
    // Puts a new bubble in the grid and keeps m_cell equal to the key, which Recorder::Take and
    // the row shift test check. The fixture owns the bubble and the grid gets a bare pointer. With
    // _onBoard false it makes a bubble that ShiftRowsUp drops once it stands in row 0 or above.
    ActorPackBubble* Place(Cell _cell, bool _onBoard = true)
    {
        m_bubbles.push_back(std::make_unique<ActorPackBubble>(BubbleBase::BubbleType{1, 1, 0}));
        ActorPackBubble* bubble = m_bubbles.back().get();
        bubble->m_cell = _cell;
        bubble->SetOnBoard(_onBoard);
        m_grid.At(_cell).value = bubble;
        return bubble;
    }

    // Lists the keys in the grid's own order, including entries that hold no bubble, which ForEach
    // would skip.
    std::vector<Cell> Cells() const
    {
        std::vector<Cell> cells;
        for (const auto& [cell, entry] : m_grid.GetEntries())
            cells.push_back(cell);
        return cells;
    }

    PuzzleHexGrid m_grid{1, false};
    // The unique_ptr keeps a bubble at the same address when the vector grows, so the pointers
    // held by the grid stay valid.
    std::vector<std::unique_ptr<ActorPackBubble>> m_bubbles;
};

TEST_F(PuzzleHexGridTest, EntriesAreFoundMadeAndWalkedRowByRow)
{
    EXPECT_EQ(m_grid.Get(Cell(0, 0)), nullptr);
    EXPECT_EQ(m_grid.Find(Cell(0, 0)), nullptr);
    // At makes an empty entry; the walk passes it by.
    m_grid.At(Cell(5, 1));
    // Find tells whether there is an entry and Get gives the bubble in it, so an empty entry is
    // found but reads as null.
    ASSERT_NE(m_grid.Find(Cell(5, 1)), nullptr);
    EXPECT_EQ(m_grid.Get(Cell(5, 1)), nullptr);
    Recorder recorder;
    m_grid.ForEach(&recorder, &Recorder::Take, 7);
    EXPECT_TRUE(recorder.visits.empty());

    ActorPackBubble* a = Place(Cell(4, 2));
    Place(Cell(-1, 0));
    Place(Cell(9, -3));
    Place(Cell(0, 2));
    EXPECT_EQ(m_grid.Get(Cell(4, 2)), a);
    m_grid.ForEach(&recorder, &Recorder::Take, 7);
    // The order is by row, then by column, whatever the order of placing: rows -3, 0, 2 and 2,
    // with column 0 before column 4. The empty entry at (5,1) would come third and is left out.
    const std::vector<std::pair<Cell, int>> expected = {
        {Cell(9, -3), 7}, {Cell(-1, 0), 7}, {Cell(0, 2), 7}, {Cell(4, 2), 7}};
    EXPECT_EQ(recorder.visits, expected);

    // An operation may erase the entry it is given.
    m_grid.ForEach(&recorder, &Recorder::Erase, &m_grid);
    // The walk never offered the empty entry to Erase, so it is the only one left.
    EXPECT_EQ(Cells(), std::vector<Cell>{Cell(5, 1)});
    m_grid.Erase(Cell(5, 1));
    // Erasing a cell that is no longer there must do nothing.
    m_grid.Erase(Cell(5, 1));
    EXPECT_TRUE(m_grid.GetEntries().empty());
}

TEST_F(PuzzleHexGridTest, VisitOffersEachEntryOnce)
{
    Place(Cell(2, 0));
    Place(Cell(3, 0));
    AcceptEveryOther crawler;
    EXPECT_EQ(m_grid.Visit(Cell(2, 0), &crawler, &crawler), 1);
    EXPECT_EQ(m_grid.Visit(Cell(3, 0), &crawler, &crawler), 0);
    EXPECT_EQ(m_grid.Visit(Cell(2, 0), &crawler, &crawler), 0);
    EXPECT_EQ(m_grid.Visit(Cell(8, 8), &crawler, &crawler), 0);
    // Four calls reach the crawler twice: the third finds (2,0) already visited and the fourth
    // finds no entry at (8,8).
    EXPECT_EQ(crawler.visits, 2);
    // A refused entry is marked as well, so the crawler is not asked about it again.
    EXPECT_TRUE(m_grid.Find(Cell(3, 0))->visited);
}

TEST_F(PuzzleHexGridTest, RowShiftsMoveEntriesAndTheirBubbles)
{
    ActorPackBubble* top = Place(Cell(3, 0));
    ActorPackBubble* below = Place(Cell(1, 2));
    // An empty entry and a visited mark show that the shift moves whole entries and not just the
    // bubbles.
    m_grid.At(Cell(6, 2));
    m_grid.Find(Cell(1, 2))->visited = true;

    m_grid.ShiftRowsDown();
    EXPECT_EQ(m_grid.Get(Cell(3, 1)), top);
    EXPECT_EQ(top->m_cell, Cell(3, 1));
    EXPECT_EQ(Cells(), (std::vector<Cell>{Cell(3, 1), Cell(1, 3), Cell(6, 3)}));
    EXPECT_TRUE(m_grid.Find(Cell(1, 3))->visited);

    // Up again: row 0 and above keep only the bubbles on the board.
    ActorPackBubble* onBoard = Place(Cell(2, 0));
    Place(Cell(4, 0), false);
    m_grid.At(Cell(5, 0));
    ActorPackBubble* above = Place(Cell(0, -1));
    m_grid.ShiftRowsUp();
    // The bubble at (4,0) is off the board and the entry at (5,0) is empty, so both go. The empty
    // entry from (6,3) stays, because it starts below row 0, and (3,1) may move into row 0.
    EXPECT_EQ(Cells(), (std::vector<Cell>{Cell(0, -2), Cell(2, -1), Cell(3, 0), Cell(1, 2), Cell(6, 2)}));
    EXPECT_EQ(onBoard->m_cell, Cell(2, -1));
    EXPECT_EQ(above->m_cell, Cell(0, -2));
    EXPECT_EQ(below->m_cell, Cell(1, 2));
    EXPECT_TRUE(m_grid.Find(Cell(1, 2))->visited);
}

TEST(BubbleLinkHelper, LinkTypesByKind)
{
    // Unlinked kinds such as 14, 19, 32, 50 and 53 stand right beside linked ones, so a range that
    // is one too wide shows up.
    const std::pair<int32_t, uint32_t> cases[] = {{0, 0},  {14, 0}, {15, 2}, {16, 1}, {17, 1}, {18, 1}, {19, 0},
                                                  {20, 2}, {21, 1}, {25, 1}, {31, 1}, {32, 0}, {50, 0}, {51, 1},
                                                  {52, 2}, {53, 0}, {-1, 0}};
    for (const auto& [kind, type] : cases)
        EXPECT_EQ(BubbleLinkHelper::GetLinkType(kind), type) << kind;
}

TEST(BubbleLinkHelper, ChildPositionsDependOnTheRowParity)
{
    BubbleLinkHelper::Offsets out;
    // A leftover entry shows that GetChildPositions replaces the contents of the array instead of
    // adding to them.
    out.Add(Cell(9, 9));
    BubbleLinkHelper::GetChildPositions(17, out, false);
    EXPECT_EQ(CellsOf(out), (std::vector<Cell>{Cell(0, -1), Cell(-1, -1)}));
    BubbleLinkHelper::GetChildPositions(17, out, true);
    EXPECT_EQ(CellsOf(out), (std::vector<Cell>{Cell(1, -1), Cell(0, -1)}));
    BubbleLinkHelper::GetChildPositions(21, out, false);
    // Copied, because the next call overwrites the array; kinds 21 and 51 must give the same
    // offsets.
    std::vector<Cell> kind21 = CellsOf(out);
    BubbleLinkHelper::GetChildPositions(51, out, false);
    EXPECT_EQ(CellsOf(out), kind21);
    EXPECT_EQ(kind21, (std::vector<Cell>{Cell(-1, 1), Cell(0, 1)}));
    BubbleLinkHelper::GetChildPositions(31, out, true);
    EXPECT_EQ(CellsOf(out), (std::vector<Cell>{Cell(1, -1), Cell(1, 1)}));
    // Kinds 18 and 25 are parents without child positions.
    for (const int32_t kind : {18, 25, 1, 0}) {
        BubbleLinkHelper::GetChildPositions(kind, out, false);
        EXPECT_EQ(out.GetCount(), 0u) << kind;
    }
    EXPECT_EQ(BubbleLinkHelper::NoPositions().GetCount(), 0u);
}

// The 18 positions are the six neighbours of the grid (odd rows shifted) and the ring around them.
TEST(BubbleLinkHelper, PositionsAreTheNeighboursAndTheSecondRing)
{
    const HexGrid<int> grid(1, false);
    // Maps the first six positions to the grid's direction numbers: position 0 lies in direction
    // 3, position 1 in direction 1.
    const int32_t directionOf[6] = {3, 1, 2, 4, 6, 5};
    for (const bool odd : {false, true}) {
        const Cell centre(5, odd ? 3 : 4);
        // The centre is included because a second step can lead back to it, and it must be struck
        // from the ring too.
        std::set<std::pair<short, short>> nearby = {{0, 0}};
        std::set<std::pair<short, short>> ring;
        for (int32_t position = 0; position < 6; ++position) {
            const Cell next = grid.GetNeighbourCell(centre, directionOf[position]);
            const Cell offset(short(next.x - centre.x), short(next.y - centre.y));
            EXPECT_EQ(BubbleLinkHelper::ChildPositionToOffset(BubbleLinkHelper::eChildPosition(position), odd), offset)
                << position;
            nearby.insert({offset.x, offset.y});
            for (int32_t direction = 1; direction <= 6; ++direction) {
                const Cell far = grid.GetNeighbourCell(next, direction);
                ring.insert({short(far.x - centre.x), short(far.y - centre.y)});
            }
        }
        // Two steps reach 19 cells; without the centre and its six neighbours 12 remain, matching
        // positions 6 to 17.
        for (const auto& cell : nearby)
            ring.erase(cell);
        std::set<std::pair<short, short>> positions;
        for (int32_t position = 6; position < BubbleLinkHelper::eChildPosition_Count; ++position) {
            const Cell offset = BubbleLinkHelper::ChildPositionToOffset(BubbleLinkHelper::eChildPosition(position), odd);
            positions.insert({offset.x, offset.y});
        }
        // Sets are compared, so the order of the outer positions is not tested, unlike that of the
        // first six.
        EXPECT_EQ(positions, ring) << (odd ? "odd" : "even");
    }
}

TEST(BubbleLinkHelper, TheTableTearsDownCleanlyFilledOrNot)
{
    BubbleLinkHelper::Offsets before;
    BubbleLinkHelper::GetChildPositions(16, before, true);
    // Without this check, two empty lists would also pass the comparisons below.
    ASSERT_EQ(before.GetCount(), 6u);
    // A filled table, then one never filled.
    BubbleLinkHelper::DeleteInstance();
    BubbleLinkHelper::GetInstance();
    BubbleLinkHelper::DeleteInstance();
    // The previous call has already deleted the table, so this one must cope with there being
    // none.
    BubbleLinkHelper::DeleteInstance();
    // A later table fills itself again, once.
    BubbleLinkHelper::Offsets after;
    BubbleLinkHelper::GetChildPositions(16, after, true);
    EXPECT_EQ(CellsOf(after), CellsOf(before));
    // An explicit second fill must not add to the lists, or kind 16 would return more than six
    // offsets.
    BubbleLinkHelper::GetInstance()->FillChildPositions();
    BubbleLinkHelper::GetChildPositions(16, after, true);
    EXPECT_EQ(CellsOf(after), CellsOf(before));
}

} // namespace
} // namespace Kelvane::Fizzgrove
