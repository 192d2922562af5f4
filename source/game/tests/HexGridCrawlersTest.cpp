/*
 * Checks the crawlers that walk over connected bubbles on the hex grid: upper neighbours,
 * connected groups, a group's hold on the rotation centre, and colour matches. A test places
 * bubbles, hands a crawler to the grid's Crawl with a start cell and the first row it may enter,
 * then reads the results off the crawler. Connection walks mark bubbles with the crawler's stamp,
 * so the stamp must change before each new walk. The fixture is also the callback that tells the
 * match crawler which cells are covered.
 */
#include "source/game/HexGridCrawlers.h"
#include "source/game/IHexMatchCrawlerCB.h"
#include "source/game/base/ActorPackBubble.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Cell = PositionTemplate<short>;
using BubbleType = BubbleBase::BubbleType;

// Kind and colour of -1 accept whatever bubble is met.
const BubbleType kAnyBubble{-1, -1, 0};

// A storage grid of parity 0 with placed bubbles, and a callback that covers chosen cells.
class CrawlerTest : public ::testing::Test, public IHexMatchCrawlerCB {
protected:
    // The grid keeps a bare pointer while m_bubbles owns the bubble, and holding it by unique_ptr
    // keeps its address fixed as the vector grows. Cell, board flag and grid entry are set
    // together so that they agree.
    ActorPackBubble* Put(Cell _cell, const BubbleType& _type = BubbleType{1, 2, 0})
    {
        m_bubbles.push_back(std::make_unique<ActorPackBubble>(_type));
        ActorPackBubble* bubble = m_bubbles.back().get();
        bubble->m_cell = _cell;
        bubble->SetOnBoard(true);
        m_grid.At(_cell) = {bubble, false};
        return bubble;
    }

    void UnlockNeighbours(Cell, int32_t) override {}
    void PopBubble(ActorPackBubble*, BubblePopInfo&) override {}
    bool IsCellCovered(Cell _cell) override
    {
        return std::find(m_covered.begin(), m_covered.end(), _cell) != m_covered.end();
    }

    PuzzleHexGrid m_grid{1, false};
    std::vector<std::unique_ptr<ActorPackBubble>> m_bubbles;
    std::vector<Cell> m_covered;
};

// The walk offers the rows above by the row's parity.
TEST_F(CrawlerTest, UpperNeighboursFollowTheRowParity)
{
    struct Case {
        Cell start;
        Cell upLeft;
        Cell upRight;
        Cell beside;
    };
    // With parity 0 an even row has its upper neighbours at x - 1 and x, an odd row at x and x +
    // 1. The fourth cell is the one a walk with the wrong parity would take: from {4, 2} it would
    // reach {5, 1}.
    const Case cases[] = {
        {{4, 2}, {3, 1}, {4, 1}, {5, 1}},
        {{4, 3}, {4, 2}, {5, 2}, {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.y);
        // The grid is replaced before the bubbles are freed, as it still points at them.
        m_grid = PuzzleHexGrid(1, false);
        m_bubbles.clear();
        for (const Cell cell : {c.start, c.upLeft, c.upRight, c.beside})
            Put(cell);
        HexNeighbourCrawler crawler(kAnyBubble);
        m_grid.Crawl(c.start, &crawler, 0, nullptr);
        EXPECT_TRUE(crawler.m_cells.Contains(c.start));
        EXPECT_TRUE(crawler.m_cells.Contains(c.upLeft));
        EXPECT_TRUE(crawler.m_cells.Contains(c.upRight));
        EXPECT_FALSE(crawler.m_cells.Contains(c.beside));
    }
}

TEST_F(CrawlerTest, AWalkNeverClimbsAboveTheFirstRow)
{
    // A chain down column 4 from row 0 to row 5; every step is an upper neighbour.
    for (short row = 0; row <= 5; ++row)
        Put({4, row});
    HexConnectedCrawler crawler;
    crawler.m_stamp = 1;
    // First row 2 cuts the chain off: rows 5, 4, 3 and 2 count, four bubbles.
    m_grid.Crawl({4, 5}, &crawler, 2, nullptr);
    EXPECT_EQ(crawler.m_count, 4);
    EXPECT_EQ(crawler.m_minRow, 2);
    // With the old stamp the four bubbles already walked would be passed over.
    crawler.m_stamp = 2;
    m_grid.Crawl({4, 5}, &crawler, 0, nullptr);
    EXPECT_EQ(crawler.m_count, 6);
    EXPECT_EQ(crawler.m_minRow, 0);
    // Walked bubbles carry the walk's stamp; a second walk with it counts nothing.
    EXPECT_EQ(m_grid.Get({4, 0})->m_stamp, 2u);
    m_grid.Crawl({4, 5}, &crawler, 0, nullptr);
    // The count starts again at each walk, so it falls to 0 and does not stay at 6.
    EXPECT_EQ(crawler.m_count, 0);
}

TEST_F(CrawlerTest, TheRotatedWalkIsAnchoredAtTheCentreWithoutCountingIt)
{
    const Cell centre{5, 5};
    Put(centre);
    Put({6, 5});
    Put({7, 5});
    Put({1, 1});
    // From {7, 5} the walk goes through {6, 5} to the centre, which anchors it but is left out, so
    // the count is 2. The lone bubble at {1, 1} counts itself and reaches no centre.
    HexRotatedConnectionCrawler crawler(centre);
    crawler.m_stamp = 1;
    m_grid.Crawl({7, 5}, &crawler, 0, nullptr);
    EXPECT_TRUE(crawler.m_anchored);
    EXPECT_EQ(crawler.m_count, 2);
    crawler.m_stamp = 2;
    m_grid.Crawl({1, 1}, &crawler, 0, nullptr);
    EXPECT_FALSE(crawler.m_anchored);
    EXPECT_EQ(crawler.m_count, 1);
}

TEST_F(CrawlerTest, AWalkFromAnEmptyCellOnlyStartsAndFinishes)
{
    Put({4, 4});
    HexMatchCrawler crawler(this, 3);
    crawler.m_reference = BubbleType{1, 2, 0};
    int collected = 0;
    struct Counter : Crosslane_Legacy::SignalListener {
        void Take(ActorPackBubble*, void*) { ++*count; }
        int* count;
    } counter;
    // Take writes through this pointer, so it must be set before any walk can emit.
    counter.count = &collected;
    crawler.m_onCollected.Connect(Crosslane_Legacy::Delegate<void, ActorPackBubble*, void*>(&counter, &Counter::Take));
    // Set beforehand so that the false below proves the walk clears an old result even when it
    // finds no bubble.
    crawler.m_matched = true;
    m_grid.Crawl({0, 0}, &crawler, 0, nullptr);
    EXPECT_FALSE(crawler.m_matched);
    EXPECT_TRUE(crawler.m_collected.empty());
    EXPECT_EQ(collected, 0);
}

TEST_F(CrawlerTest, MatchColourRules)
{
    struct Case {
        BubbleType reference;
        int32_t matchColour;
        BubbleType bubble;
        bool same;
    };
    // For a kind 9 bubble its own colour is ignored and the reference's is held against the match
    // colour: 3 against 3 joins although the bubble says 5, 3 against 4 does not although the
    // bubble says 3. With kind 9 as the reference, the bubble's colour must equal the match
    // colour, so 5 joins and 6 does not. Kind 60 joins there whatever its colour, and kind 14 not
    // even with the right one.
    const Case cases[] = {
        {{1, 3, 0}, 3, {1, 3, 0}, true},
        {{1, 3, 0}, 3, {1, 4, 0}, false},
        // Kind 68 joins every match, a locked bubble none but the any-kind one.
        {{1, 3, 0}, 3, {68, 1, 0}, true},
        {{14, 0, 0}, 0, {68, 1, 0}, true},
        {{1, 3, 0}, 3, {1, 3, 0x20000}, false},
        {{-1, 0, 0}, 0, {1, 3, 0x20000}, true},
        {{1, -1, 0}, 0, {1, 7, 0}, true},
        // The colour-taking kinds match the shot's colour.
        {{1, 3, 0}, 3, {9, 5, 0}, true},
        {{1, 3, 0}, 4, {9, 3, 0}, false},
        {{9, 0, 0}, 5, {60, 1, 0}, true},
        {{9, 0, 0}, 5, {1, 5, 0}, true},
        {{9, 0, 0}, 5, {1, 6, 0}, false},
        {{9, 0, 0}, 5, {14, 5, 0}, false},
        {{14, 0, 0}, 0, {14, 0, 0}, false},
    };
    HexMatchCrawler crawler(this, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reference.kind << "/" << c.reference.colour << " on " << c.bubble.kind
                                        << "/" << c.bubble.colour << " flags " << c.bubble.flags);
        // One crawler serves all cases, so its match colour has to be set anew for each.
        crawler.m_matchColour = c.matchColour;
        EXPECT_EQ(crawler.IsSameColour(c.bubble, c.reference), c.same);
    }
}

TEST_F(CrawlerTest, ACoveredBubbleNeverJoinsAMatch)
{
    Put({4, 4});
    Put({5, 4});
    Put({6, 4});
    HexMatchCrawler crawler(this, 3);
    crawler.m_reference = BubbleType{1, 2, 0};
    m_grid.Crawl({4, 4}, &crawler, 0, nullptr);
    EXPECT_TRUE(crawler.m_matched);
    // Covering the middle bubble also cuts off {6, 4}, which is reached through it. The start is
    // then the whole collection, one bubble, and no match.
    m_covered = {{5, 4}};
    m_grid.Crawl({4, 4}, &crawler, 0, nullptr);
    EXPECT_FALSE(crawler.m_matched);
    EXPECT_EQ(crawler.m_collected.size(), 1u);
}

TEST(CellDistance, StepsBetweenCells)
{
    struct Case {
        Cell from;
        Cell to;
        int32_t distance;
    };
    // From {1, 5} both {1, 4} and {2, 4} are one step away, being the two upper neighbours of an
    // odd row.
    const Case cases[] = {
        {{1, 5}, {1, 5}, 0}, {{1, 5}, {1, 4}, 1}, {{1, 5}, {2, 4}, 1}, {{0, 0}, {3, 0}, 3},
        {{3, 3}, {3, 6}, 3}, {{3, 6}, {3, 3}, 3}, {{5, 4}, {6, 2}, 2},
        // The parity is not consulted: off by one here.
        {{5, 4}, {4, 2}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellDistance(c.from, c.to), c.distance) << c.from.x << "," << c.from.y << " to " << c.to.x << ","
                                                          << c.to.y;
}

} // namespace
} // namespace Kelvane::Fizzgrove
