/*
 * Sets off special bubbles and special shots on small boards and checks what they pop, paint,
 * queue and count. A test loads a board into a BoardRig, activates a bubble or shoots, then reads
 * the outcome from the model, its pack events and the listener's records of pops and calls.
 * Delayed effects are timed by stepping the pack events a millisecond at a time, while immediate
 * pops carry their delay as a step count. The sound hook and the player are shared between tests,
 * so the fixture resets both and the statistics tests compare differences.
 */
#include "source/game/PackEventManager.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/tests/BoardTesting.h"
#include "source/map/ProgressLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;

// The filler bubble: kind 1, colour 2, no flags. Tests give the bubbles they watch another kind,
// colour or flag so that these can be told from it.
const BubbleType kSpecialsBlue{1, 2, 0};

// Kept outside the fixture because the sound hook captures nothing and needs a name it can reach.
// It outlives each test, so the constructor empties it.
std::vector<int32_t> s_specialSounds;

class BoardSpecialsTest : public ::testing::Test {
protected:
    BoardSpecialsTest()
    {
        s_specialSounds.clear();
        PuzzleBoardModel::s_playSound = [](int32_t _sound) { s_specialSounds.push_back(_sound); };
    }
    ~BoardSpecialsTest() override
    {
        // The hook is static and would otherwise go on recording after this fixture is gone.
        PuzzleBoardModel::s_playSound = nullptr;
        ProgressLogic::GetInstance().ResetPlayer();
    }

    // The pack events run in 1 ms steps for _ms; each cell is stamped with the
    // time at which _reached first held for it.
    std::map<std::string, uint32_t> Trace(const std::vector<Cell>& _cells, uint32_t _ms,
                                          const std::function<bool(Cell)>& _reached)
    {
        // The first pass advances by 0 ms, so whatever is already due is stamped 0. Each later
        // pass adds 1 ms, which makes _ms the total time run. Stamps count from the start of this
        // call, not from the loading of the board. A cell that never satisfies _reached gets no
        // entry, so callers compare the map's size or its whole content.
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
        // An empty cell yields null and counts as not having the kind.
        const ActorPackBubble* bubble = m_rig.At(_cell);
        return bubble != nullptr && bubble->GetType().kind == _kind;
    }

    bool Popped(Cell _cell) const
    {
        // Searches all pops recorded since the list was last cleared. A test that cares when a pop
        // happened clears the list before the action.
        for (const BubblePopInfo& pop : m_rig.listener.pops) {
            if (pop.cell == _cell)
                return true;
        }
        return false;
    }

    // Full rows of plain bubbles from row 0 down, so nothing falls, with the given cells over them.
    void LoadOverFullRows(int16_t _rows, const std::vector<std::pair<Cell, BubbleType>>& _cells)
    {
        // Keyed by the cell's text so that a given cell replaces the filler at the same place and
        // is not loaded twice. The bubbles are therefore loaded in text order, not row by row:
        // "(1,1)" comes before "(11,3)", and that before "(2,0)".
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

    // The cells up to _rings from _centre, the centre first.
    std::vector<Cell> Rings(Cell _centre, int32_t _rings) const
    {
        PuzzleBoardModel::Cells cells;
        // The cells come nearest first, so the result for fewer rings is the front part of the
        // result for more. Several tests rely on this to pick or cut out a single ring.
        m_rig.model->GetCellsInRings(_centre, _rings, cells);
        return {cells.begin(), cells.end()};
    }

    BoardRig m_rig;
};

TEST_F(BoardSpecialsTest, ASpreadingBubbleTakesItsNeighboursFiftyMillisecondsApart)
{
    const Cell centre(6, 5);
    // Nine rows fill rows 0 to 8, so all six neighbours of (6, 5) are occupied.
    LoadOverFullRows(9, {{centre, BubbleType{5, 0, 0}}});
    PuzzleBoardModel::Cells ring;
    m_rig.model->GetCellsInRings(centre, 1, ring);
    // Skips the first entry, which is the centre itself.
    std::vector<Cell> neighbours(ring.begin() + 1, ring.end());
    m_rig.model->SpreadFromBubble(m_rig.At(centre));
    EXPECT_TRUE(HasKind(centre, 12));
    const auto times = Trace(neighbours, 400, [&](Cell _cell) { return HasKind(_cell, 12); });
    ASSERT_EQ(times.size(), 6u);
    // The neighbours change one after another in ring order: the first at 50 ms, the second at 100
    // ms, the sixth at 300 ms. The trace of 400 ms leaves room for a late one to show.
    for (size_t k = 0; k < neighbours.size(); ++k)
        EXPECT_EQ(times.at(ToString(neighbours[k])), 50u * (k + 1)) << ToString(neighbours[k]);
}

TEST_F(BoardSpecialsTest, LavaRunsOneHundredTwentyMillisecondsAStepAndNeverIntoTheOuterColumns)
{
    // Right from (5, 5); left from column 2.
    LoadOverFullRows(10, {{{5, 5}, BubbleType{44, 0, 0x200000}}, {{2, 8}, BubbleType{44, 0, 0x40000}}});
    // Both runs are started before any time passes, so their stamps share one zero.
    m_rig.model->ApplyLavaBubbleChanges(m_rig.At({5, 5}));
    m_rig.model->ApplyLavaBubbleChanges(m_rig.At({2, 8}));
    EXPECT_TRUE(HasKind({5, 5}, 45));
    // (9, 5) and (0, 8) are traced although neither is expected to change. At 120 ms a step they
    // would be reached at about 480 and 240 ms, well inside the 600 ms, so their absence from the
    // map shows that the runs stopped.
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
    // Starting from 1.0, the first hit leaves 0.4. The second would take it to -0.2, so the bubble
    // pops.
    bubble->m_level = 1.0f;
    m_rig.model->DamageBubble(bubble, 1);
    EXPECT_NEAR(bubble->m_level, 0.4f, 1e-6f);
    EXPECT_EQ(s_specialSounds, std::vector<int32_t>{330});
    EXPECT_FALSE(Popped({4, 3}));
    m_rig.model->DamageBubble(bubble, 1);
    EXPECT_TRUE(Popped({4, 3}));
    // The popping hit adds no sound through the hook; the list still holds the one from the first
    // hit.
    EXPECT_EQ(s_specialSounds.size(), 1u);
}

TEST_F(BoardSpecialsTest, AColumnBlastZigzagsUpAndDownOneRowEvery195Milliseconds)
{
    // The blast at (6, 10): up-right then up-left above, down-right then down-left below.
    const Cell source(6, 10);
    std::vector<Cell> above{source};
    std::vector<Cell> below{source};
    // Each step goes on from the last cell found, so index i in either list is i rows from the
    // source. The even steps use directions 2 and 6, the odd ones 1 and 5, which gives the zigzag.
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
    // Three steps down from row 10 end in row 13, the last of the 14 loaded rows.
    LoadOverFullRows(14, cells);
    m_rig.model->ActivateKind64(m_rig.At(source));
    const auto times = Trace(hit, 800, [&](Cell _cell) { return Popped(_cell); });
    ASSERT_EQ(times.size(), hit.size());
    for (size_t i = 1; i < above.size(); ++i) {
        // Indexed by the number of rows from the source, 195 ms each. Entry 0 stands for the
        // source, which the loop leaves out.
        const uint32_t expected[] = {0, 195, 390, 585};
        EXPECT_EQ(times.at(ToString(above[i])), expected[i]) << ToString(above[i]);
        EXPECT_EQ(times.at(ToString(below[i])), expected[i]) << ToString(below[i]);
    }
}

TEST_F(BoardSpecialsTest, ARowBlastReachesSpecialsSixtyMillisecondsAColumnAndPopsThePlainOnesStaggered)
{
    // The blast at (6, 5); lava bubbles (no directions) two columns right and four left.
    LoadOverFullRows(8, {{{6, 5}, BubbleType{11, 0, 0}}, {{8, 5}, BubbleType{44, 0, 0}}, {{2, 5}, BubbleType{44, 0, 0}}});
    // Drops earlier records, so the pops read below come from the blast alone.
    m_rig.listener.pops.clear();
    m_rig.model->ActivateKind11(m_rig.At({6, 5}));

    // Every plain bubble of the row pops at once, staggered by half its column distance.
    std::map<std::string, int32_t> steps;
    for (const BubblePopInfo& pop : m_rig.listener.pops)
        steps[ToString(pop.cell)] = pop.delaySteps;
    // (12, 5) lies past the right wall on this board.
    EXPECT_EQ(steps.count("(12,5)"), 0u);
    // Integer halves of the distance from column 6: column 11 is 5 away and gives 2, column 0 is 6
    // away and gives 3, column 7 is 1 away and gives 0.
    EXPECT_EQ(steps.at("(11,5)"), 2);
    EXPECT_EQ(steps.at("(0,5)"), 3);
    EXPECT_EQ(steps.at("(7,5)"), 0);
    EXPECT_EQ(steps.at("(1,5)"), 2);
    // The lava bubble is not among the immediate pops, the row above is left alone, and the blast
    // pops itself.
    EXPECT_EQ(steps.count("(8,5)"), 0u);
    EXPECT_EQ(steps.count("(6,4)"), 0u);
    EXPECT_EQ(steps.count("(6,5)"), 1u);

    // Each lava bubble's reaction (its burst queued 50 ms behind merges into it) runs at 60 ms a
    // column and pops it.
    const std::vector<Cell> lava{{8, 5}, {2, 5}};
    for (const Cell cell : lava)
        EXPECT_TRUE(m_rig.model->GetPackEventManager().HasPendingActivation(m_rig.At(cell))) << ToString(cell);
    // Two columns at 60 ms make 120 ms, four make 240 ms.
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
    // The first call found the marked cell and used the mark up, so a second one has nothing to
    // clear.
    EXPECT_FALSE(m_rig.model->ClearMarkedBubbles());
}

TEST_F(BoardSpecialsTest, ASplashShotPaintsTwoRingsWithTheShotColourAndSetsOffTheSpecialsInThem)
{
    // The shot lands under six full rows: a plain bubble that keeps its extra lies next to it, a
    // row blast two rings up (out of the landing's own reach) and a plain bubble beside that.
    const Cell landing(6, 6);
    std::vector<Cell> placed;
    std::vector<Cell> outerRow;
    // Rows 0 to 5 are loaded, so just the ring cells above the landing row hold bubbles to look
    // at.
    for (const Cell cell : Rings(landing, 2)) {
        if (cell.y < landing.y)
            placed.push_back(cell);
        if (cell.y == 4)
            outerRow.push_back(cell);
    }
    // The nearest-first order makes placed[0] a direct neighbour of the landing cell, while row 4
    // is two rings away.
    const Cell keeper = placed[0];
    const Cell blast = outerRow[0];
    const Cell outer = outerRow[1];
    LoadOverFullRows(6, {{blast, BubbleType{11, 0, 0}}, {keeper, BubbleType{1, 2, 4096}}});
    // The shot of kind 33 carries colour 0; the paint colour comes from the listener's current
    // colour.
    m_rig.listener.currentColour = 4;
    m_rig.Shoot(landing, BubbleType{33, 0, 0});

    const std::vector<Cell> splashed = Rings(landing, 2);
    for (const Cell cell : placed) {
        if (cell != blast) {
            // Paint replaces the colour but keeps the flags, so the keeper still has 4096 and the
            // others have none.
            EXPECT_EQ(m_rig.At(cell)->GetType(), (BubbleType{1, 4, cell == keeper ? 4096u : 0u})) << ToString(cell);
        }
    }
    EXPECT_TRUE(m_rig.At(keeper)->m_primed);
    // The row blast is not painted over. It keeps its kind and waits in the event queue with an
    // activation.
    EXPECT_TRUE(HasKind(blast, 11));
    EXPECT_TRUE(m_rig.model->GetPackEventManager().HasPendingActivation(m_rig.At(blast)));
    // One ring further the board is untouched.
    for (const Cell cell : Rings(landing, 3)) {
        if (cell.y < landing.y && std::find(splashed.begin(), splashed.end(), cell) == splashed.end()) {
            EXPECT_EQ(m_rig.At(cell)->GetType(), kSpecialsBlue) << ToString(cell);
        }
    }
    // A painted bubble shows its old look popping, without freeing critters.
    const auto pop = std::find_if(m_rig.listener.pops.begin(), m_rig.listener.pops.end(),
                                  [&](const BubblePopInfo& _pop) { return _pop.cell == outer; });
    ASSERT_NE(pop, m_rig.listener.pops.end());
    // The pop record carries the bubble as it was before painting, though the cell itself stays
    // occupied by the painted one.
    EXPECT_EQ(pop->bubble, kSpecialsBlue);
    EXPECT_FALSE(pop->releasesCritters);
    EXPECT_FALSE(pop->notifiesCell);
}

// A shot landing beside a spiked bubble (kind 10) without a match is swallowed, and the
// profile and the day count it; beside a plain bubble it stays.
TEST_F(BoardSpecialsTest, AShotSwallowedByASpikedBubbleCountsForTheProfileAndTheDay)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    struct Case {
        int32_t neighbour;
        int32_t counted;
    };
    for (const Case c : {Case{10, 1}, Case{1, 0}}) {
        SCOPED_TRACE(c.neighbour);
        // The counters carry over from one case to the next, so each case measures its own
        // difference.
        const int32_t stat = player.GetStat(15);
        const int32_t daily = player.GetDailyStat(DailyChallengesSaveData::kDaily_BubblesPoppedOnSpikes);
        const Cell landing(6, 4);
        // The plain neighbour gets colour 3 and the filler is colour 2, so the shot of colour 5
        // finds no match in either case. What differs is the neighbour's kind.
        LoadOverFullRows(4, {{Cell(6, 3), BubbleType{c.neighbour, c.neighbour == 1 ? 3 : 0, 0}}});
        m_rig.Shoot(landing, BubbleType{1, 5, 0});
        EXPECT_EQ(player.GetStat(15) - stat, c.counted);
        EXPECT_EQ(player.GetDailyStat(DailyChallengesSaveData::kDaily_BubblesPoppedOnSpikes) - daily, c.counted);
    }
}

TEST_F(BoardSpecialsTest, PaintKeepsAPendingPrimeLockedAndASplashBubbleSaysItsColour)
{
    const Cell source(6, 3);
    const Cell locked(7, 3);
    LoadOverFullRows(6, {{source, BubbleType{37, 0, 0}}, {locked, BubbleType{1, 3, 0x20000}}});
    m_rig.listener.currentColour = 5;
    m_rig.Shoot({0, 6}, BubbleType{1, 5, 0});
    // On a bubble with flag 0x20000 the queued activation is held as a Prime event, which the next
    // line confirms before painting. The delay of 500 ms keeps it pending, as no time is advanced
    // here.
    m_rig.model->GetPackEventManager().QueueActivate(m_rig.At(locked), false, false, 500);
    ASSERT_EQ(m_rig.model->GetPackEventManager().GetEventTypeForBubble(m_rig.At(locked)), PackEvent::eEvent_Prime);
    m_rig.listener.calls.clear();
    m_rig.model->ActivateKind37(m_rig.At(source));
    // The locked bubble takes the new colour and keeps its flag. The source turns into a plain
    // bubble of that colour at once.
    EXPECT_EQ(m_rig.At(locked)->GetType(), (BubbleType{1, 5, 0x20000}));
    EXPECT_EQ(m_rig.At(source)->GetType(), (BubbleType{1, 5, 0}));
    EXPECT_EQ(m_rig.listener.Lines("OnSpecialBubbleTriggered"),
              std::vector<std::string>{"OnSpecialBubbleTriggered (6,3) 5"});
    EXPECT_EQ(m_rig.listener.Lines("OnBoardChanged").back(), "OnBoardChanged 0");
}

TEST_F(BoardSpecialsTest, ADirectedLinePaintsAlongItsDirectionAHundredMillisecondsAStepUpToTheEdge)
{
    // Fixes the std::rand sequence so that each run makes the same draws.
    std::srand(7);
    const Cell source(3, 4);
    LoadOverFullRows(5, {{source, BubbleType{65, 0, 0}}});
    // Direction 4 points right here, so the line runs from column 4 to the edge at column 12.
    m_rig.At(source)->SetDirection(4);
    m_rig.listener.currentColour = 4;
    m_rig.listener.calls.clear();
    // Landing under it sets it off.
    m_rig.Shoot({3, 5}, BubbleType{1, 4, 0});
    // The source changes as soon as the shot lands, before any event time passes, and leaves the
    // list of kind 65.
    EXPECT_EQ(m_rig.At(source)->GetType(), (BubbleType{1, 4, 0}));
    EXPECT_TRUE(m_rig.model->GetBubblesOfKind(65).GetCount() == 0);
    EXPECT_EQ(s_specialSounds.back(), 337);

    std::vector<Cell> line;
    for (int16_t column = 4; column < 13; ++column)
        line.push_back({column, 4});
    const auto times = Trace(line, 1200, [&](Cell _cell) { return m_rig.At(_cell)->GetType().colour == 4; });
    ASSERT_EQ(times.size(), line.size());
    // Times are taken relative to the first cell, so the delay before the line starts is left
    // open. The ninth cell, (12, 4), follows 800 ms after (4, 4).
    for (size_t step = 0; step < line.size(); ++step)
        EXPECT_EQ(times.at(ToString(line[step])) - times.at(ToString(line[0])), 100u * step) << step;
    // The rows around it keep their colour; sparks fall only on the line.
    EXPECT_EQ(m_rig.At({5, 3})->GetType(), kSpecialsBlue);
    // A spark's line must contain ",4)", the end of a cell's text in row 4.
    for (const std::string& spark : m_rig.listener.Lines("PlayCellEffect"))
        EXPECT_NE(spark.find(",4)"), std::string::npos) << spark;
}

TEST_F(BoardSpecialsTest, APackBurstPopsItselfAndEveryBubbleOfTheTransformColour)
{
    const Cell fruit(6, 2);
    // The two bubbles of colour 3 touch neither the source nor each other, so they can go only by
    // colour. The one of colour 5 must stay.
    LoadOverFullRows(4, {{fruit, BubbleType{38, 0, 0}}, {{1, 1}, BubbleType{1, 3, 0}}, {{11, 3}, BubbleType{1, 3, 0}},
                         {{4, 0}, BubbleType{1, 5, 0}}});
    m_rig.listener.currentColour = 3;
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    const int32_t before = player.GetDailyStat(DailyChallengesSaveData::kDaily_PopFruitsActivated);
    m_rig.listener.pops.clear();
    m_rig.model->BurstPack(fruit, 0);
    std::vector<std::string> popped;
    for (const BubblePopInfo& pop : m_rig.listener.pops)
        popped.push_back(ToString(pop.cell));
    // The order counts too: the burst's own cell comes first, then the matching bubbles.
    EXPECT_EQ(popped, (std::vector<std::string>{"(6,2)", "(1,1)", "(11,3)"}));
    EXPECT_EQ(player.GetDailyStat(DailyChallengesSaveData::kDaily_PopFruitsActivated), before + 1);
    EXPECT_FALSE(m_rig.listener.Lines("RefreshShotQueue").empty());
}

TEST_F(BoardSpecialsTest, ActivationsCountTheirProfileAndDailyStatistics)
{
    using Daily = DailyChallengesSaveData;
    // Each kind is paired with the one profile statistic and the one daily counter it should
    // raise. Kind 21 has 0 for both, which equals none of the ids checked, so no counter may move
    // for it.
    const struct {
        int32_t kind;
        int32_t stat;
        Daily::eChallenge daily;
    } cases[] = {{11, 12, Daily::kDaily_BlitzActivated},
                 {36, 13, Daily::kDaily_BombsActivated},
                 {37, 14, Daily::kDaily_SplashActivated},
                 {21, 0, Daily::eChallenge(0)}};
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    for (const auto& c : cases) {
        std::vector<int32_t> stats;
        std::vector<int32_t> dailies;
        // Baselines for all three profile ids and the daily ids 43 to 45, read before the
        // activation is recorded.
        for (const int32_t id : {12, 13, 14})
            stats.push_back(player.GetStat(id));
        for (int32_t id = 43; id <= 45; ++id)
            dailies.push_back(player.GetDailyStat(Daily::eChallenge(id)));
        m_rig.model->RecordActivationStats(BubbleType{c.kind, 0, 0});
        for (int32_t i = 0; i < 3; ++i) {
            // All three counters are checked for each kind, so one raised by mistake shows as well
            // as one left out. Kind 36, for example, must add 1 to statistic 13 and 0 to 12 and
            // 14.
            EXPECT_EQ(player.GetStat(12 + i) - stats[i], c.stat == 12 + i ? 1 : 0) << c.kind;
            EXPECT_EQ(player.GetDailyStat(Daily::eChallenge(43 + i)) - dailies[i], c.daily == 43 + i ? 1 : 0)
                << c.kind;
        }
    }
}

TEST_F(BoardSpecialsTest, RemoteHitsWaitSixtyMillisecondsACellAndPassTheBossBy)
{
    const Cell source(2, 3);
    const Cell far(5, 3);
    const Cell lava(2, 1);
    LoadOverFullRows(5, {{source, BubbleType{13, 0, 0}}, {lava, BubbleType{45, 0, 0}}, {{8, 3}, BubbleType{19, 0, 0}}});
    PackEventManager& events = m_rig.model->GetPackEventManager();
    // The bubble being hit is the first argument, the one it is hit from the second.
    m_rig.model->RemoteHit(m_rig.At(far), m_rig.At(source));
    m_rig.model->RemoteHit(m_rig.At({8, 3}), m_rig.At(source));
    m_rig.model->RemoteHit(m_rig.At(lava), m_rig.At(source));
    EXPECT_TRUE(events.HasBubbleEvent(m_rig.At(far), PackEvent::eEvent_Burst));
    // A lava trail takes damage instead, its gauge emptied.
    EXPECT_TRUE(events.HasBubbleEvent(m_rig.At(lava), PackEvent::eEvent_Damage));
    EXPECT_EQ(m_rig.At(lava)->m_maxLevel, 0.0f);
    // The bubble of kind 19 gets no burst queued, although it lies in the same row as the source.
    EXPECT_FALSE(events.HasBubbleEvent(m_rig.At({8, 3}), PackEvent::eEvent_Burst));
    // Three cells away: 179 ms, single precision a millisecond short.
    const auto times = Trace({far}, 300, [&](Cell _cell) { return Popped(_cell); });
    EXPECT_EQ(times.at("(5,3)"), 179u);
}

TEST_F(BoardSpecialsTest, TriggeringAPlainBubbleDependsOnItsExtra)
{
    // A null effect means that no collect effect may be played. The plain bubbles without extra or
    // with 4096 drop, 2048 primes at once and activates, 0x20000 queues a prime, and kind 5
    // activates without being primed.
    const struct {
        BubbleType type;
        const char* effect;
        bool primed;
        PackEvent::eEvent event;
    } cases[] = {{{1, 2, 0}, "PlayCollectEffectA (4,2) 400", false, PackEvent::eEvent_Drop},
                 {{1, 2, 4096}, "PlayCollectEffectA (4,2) 400", false, PackEvent::eEvent_Drop},
                 {{1, 2, 2048}, nullptr, true, PackEvent::eEvent_Activate},
                 {{1, 2, 0x20000}, nullptr, false, PackEvent::eEvent_Prime},
                 {{5, 0, 0}, nullptr, false, PackEvent::eEvent_Activate}};
    for (const auto& c : cases) {
        // A fresh board for each case, so an event queued by one cannot be taken for the next
        // one's.
        BoardRig rig;
        rig.Load({{{4, 0}, kSpecialsBlue}, {{4, 1}, kSpecialsBlue}, {{4, 2}, c.type}});
        ActorPackBubble* bubble = rig.At({4, 2});
        // Cleared first, so a true value afterwards can come only from the trigger.
        bubble->m_primed = false;
        rig.model->TriggerPlainBubble(bubble, 400);
        const auto effects = rig.listener.Lines("PlayCollectEffectA");
        EXPECT_EQ(effects, c.effect ? std::vector<std::string>{c.effect} : std::vector<std::string>{}) << c.type.flags;
        EXPECT_EQ(bubble->m_primed, c.primed) << c.type.flags;
        EXPECT_EQ(rig.model->GetPackEventManager().GetEventTypeForBubble(bubble), c.event) << c.type.flags;
    }
}

// Landing effects of special shots.

TEST_F(BoardSpecialsTest, AVerticalLineHitsEveryBubbleAboveAndBelowSixtyMillisecondsACell)
{
    const Cell landing(6, 6);
    LoadOverFullRows(6, {});
    const Engine::Vec2 centre = m_rig.listener.GetCellPosition(landing, true);
    // Up the column; the shot itself goes at once.
    PuzzleBoardModel::Cells line;
    PuzzleBoardModel::Cells empty;
    // The end point is one unit above the centre, so the segment serves as a direction. Six cells
    // come back, one for each loaded row.
    m_rig.model->SplitAlongSegment(centre, centre - Engine::Vec2(0.0f, 1.0f), line, empty);
    ASSERT_EQ(line.GetCount(), 6u);
    line.Add(landing);
    m_rig.listener.pops.clear();
    m_rig.Shoot(landing, BubbleType{13, 0, 0});
    std::vector<Cell> board;
    // Six rings reach well beyond the column. Comparing the number of popped cells with the line
    // then also shows that nothing beside it popped.
    for (const Cell cell : Rings(landing, 6))
        board.push_back(cell);
    const auto times = Trace(board, 700, [&](Cell _cell) { return Popped(_cell); });
    EXPECT_EQ(times.size(), line.GetCount());
    for (const Cell cell : line) {
        ASSERT_EQ(times.count(ToString(cell)), 1u) << ToString(cell);
        // Repeats the single precision product and its truncation instead of writing 60 *
        // distance, because some products fall just below the whole number: three cells give 179,
        // not 180.
        EXPECT_EQ(times.at(ToString(cell)), uint32_t(float(CellDistance(landing, cell)) * 0.06f * 1000.0f))
            << ToString(cell);
    }
}

TEST_F(BoardSpecialsTest, ASameKindStrikePopsEveryBubbleOfTheTouchedTypeByItsDistance)
{
    const BubbleType green{1, 3, 0};
    // Each case gives the bubbles that matter, the cells a blocker hovers over, and the cells
    // expected to pop.
    const struct {
        const char* name;
        std::vector<std::pair<Cell, BubbleType>> board;
        std::vector<Cell> covered;
        std::vector<Cell> popped;
    } cases[] = {
        {"the touched bubble alone", {{{3, 1}, green}}, {}, {{3, 1}}},
        // The plain extras count as one type; a locked one does not.
        {"its type over the board",
         {{{3, 1}, green}, {{9, 2}, BubbleType{1, 3, 256}}, {{0, 0}, BubbleType{1, 3, 4096}},
          {{11, 3}, BubbleType{1, 3, 0x20000}}},
         {},
         {{0, 0}, {3, 1}, {9, 2}}},
        // Only cleared: it stays.
        {"under a hovering blocker", {{{3, 1}, green}}, {{3, 1}}, {}},
    };
    const Cell landing(6, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoardRig rig;
        std::vector<std::pair<Cell, BubbleType>> cells = c.board;
        for (int16_t row = 0; row < 4; ++row) {
            for (int16_t column = 0; column < 13; ++column) {
                const Cell cell(column, row);
                // Fills what is left of the four rows without placing a second bubble on a cell
                // the case has set.
                if (std::none_of(c.board.begin(), c.board.end(), [&](const auto& _b) { return _b.first == cell; }))
                    cells.push_back({cell, kSpecialsBlue});
            }
        }
        rig.Load(cells);
        rig.listener.covered = c.covered;
        rig.listener.pops.clear();
        rig.listener.calls.clear();
        PackHitEvent hit = rig.Hit(landing, BubbleType{41, 0, 0});
        // The touched cell is set by hand, away from the landing cell, so the type struck does not
        // depend on the shot's neighbours.
        hit.touchedCell = {3, 1};
        rig.model->AttachShotBubble(hit, landing, 1);

        std::map<std::string, int32_t> steps;
        for (const BubblePopInfo& pop : rig.listener.pops) {
            // The strike's own pop is left out here; the last check of the case covers its
            // removal.
            if (pop.cell != landing) {
                EXPECT_TRUE(pop.awardsScore && pop.countsStatistics && pop.releasesCritters);
                steps[ToString(pop.cell)] = pop.delaySteps;
            }
        }
        std::map<std::string, int32_t> expected;
        // The delay in steps is the distance from the landing cell, not from the touched one.
        for (const Cell cell : c.popped)
            expected[ToString(cell)] = CellDistance(landing, cell);
        EXPECT_EQ(steps, expected);
        // Under a blocker the bubble stays on the board and a single cleared report, with 1000,
        // takes the place of its pop.
        for (const Cell cell : c.covered) {
            EXPECT_TRUE(rig.model->IsOnBoardAt(cell));
            EXPECT_EQ(rig.listener.Lines("OnCellCleared " + ToString(cell)),
                      std::vector<std::string>{"OnCellCleared " + ToString(cell) + " 1000"});
        }
        EXPECT_FALSE(rig.model->IsOnBoardAt(landing)) << "the strike itself goes";
    }
}

TEST_F(BoardSpecialsTest, AColourStrikePopsEveryBubbleOfTheTouchedColour)
{
    const BubbleType yellow{1, 4, 0};
    const Cell landing(6, 4);
    LoadOverFullRows(4, {{{2, 0}, yellow}, {{8, 3}, yellow}, {{11, 1}, yellow}});
    m_rig.listener.pops.clear();
    PackHitEvent hit = m_rig.Hit(landing, BubbleType{48, 0, 0});
    hit.touchedCell = {8, 3};
    m_rig.model->AttachShotBubble(hit, landing, 1);
    std::map<std::string, int32_t> steps;
    for (const BubblePopInfo& pop : m_rig.listener.pops)
        steps[ToString(pop.cell)] = pop.delaySteps;
    // Here the shot's own pop is kept in the comparison, with distance 0 and so no delay.
    std::map<std::string, int32_t> expected{{ToString(landing), 0}};
    for (const Cell cell : {Cell(2, 0), Cell(8, 3), Cell(11, 1)})
        expected[ToString(cell)] = CellDistance(landing, cell);
    EXPECT_EQ(steps, expected);
}

TEST_F(BoardSpecialsTest, AWildcardRhombusTurnsItsSourceAndTheRhombusBubblesWild)
{
    const BubbleType wild{68, 1, 0};
    // With 0 rows the shot lands on an empty board against the ceiling and has nothing but itself
    // to turn.
    for (const int16_t rows : {0, 4}) {
        SCOPED_TRACE(rows);
        BoardRig rig;
        std::vector<std::pair<Cell, BubbleType>> cells;
        for (int16_t row = 0; row < rows; ++row) {
            for (int16_t column = 0; column < 13; ++column)
                cells.push_back({{column, row}, kSpecialsBlue});
        }
        rig.Load(cells);
        const Cell landing(6, rows);
        ShotPreview rhombus;
        // The rhombus is worked out before the shot, while the board is still as the shot will
        // find it.
        rig.model->GetRhombusCells(landing, rhombus);
        rig.Shoot(landing, BubbleType{61, 0, 0});
        rig.Settle();
        EXPECT_EQ(rig.At(landing)->GetType(), wild);
        uint32_t painted = 0;
        for (const auto& [cell, type] : cells) {
            const bool inside = rhombus.affected.Contains(cell);
            painted += inside ? 1 : 0;
            EXPECT_EQ(rig.At(cell)->GetType(), inside ? wild : kSpecialsBlue) << ToString(cell);
        }
        // Keeps the loop above from passing without proving anything: with four rows at least one
        // bubble must lie inside the rhombus.
        EXPECT_EQ(painted > 0, rows > 0);
    }
}

TEST_F(BoardSpecialsTest, AScatterShotDropsAllOfTheFirstRingAndFewerFurtherOutOnItsDraws)
{
    const Cell landing(6, 7);
    LoadOverFullRows(7, {});
    // A cell drops when a draw from 0 to 99 is at most the limit: 99 lets all through, 49 lets
    // through 50 values of 100, and 24 lets through 25.
    const struct {
        int32_t limit;
        uint32_t delay;
    } rings[] = {{99, 400}, {49, 800}, {24, 1200}};
    // The same draws, made here over the placed cells of each ring from its last cell to its first.
    std::srand(11);
    std::map<std::string, uint32_t> expected;
    for (int32_t ring = 1; ring <= 3; ++ring) {
        const std::vector<Cell> inner = Rings(landing, ring - 1);
        std::vector<Cell> cells = Rings(landing, ring);
        // Cuts the inner rings off the front, leaving the cells of this ring alone.
        cells.erase(cells.begin(), cells.begin() + std::ptrdiff_t(inner.size()));
        for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell) {
            // The row test comes first and short-circuits, so an empty cell uses up no draw. One
            // draw too many would shift all the later ones.
            if (cell->y < landing.y && std::rand() % 100 <= rings[ring - 1].limit)
                expected[ToString(*cell)] = rings[ring - 1].delay;
        }
    }
    // Starts the same sequence again for the model. It must stay after the loop above, which has
    // used draws up.
    std::srand(11);
    m_rig.listener.calls.clear();
    m_rig.Shoot(landing, BubbleType{55, 0, 0});

    std::map<std::string, uint32_t> dropped;
    for (const std::string& line : m_rig.listener.Lines("PlayCollectEffectA ")) {
        // The prefix with its space is 19 characters long and the delay follows the last space:
        // "PlayCollectEffectA (6,6) 400" gives the cell "(6,6)" and the delay 400.
        const size_t space = line.rfind(' ');
        dropped[line.substr(19, space - 19)] = uint32_t(std::stoul(line.substr(space + 1)));
    }
    EXPECT_EQ(dropped, expected);
    size_t firstRing = 0;
    for (const auto& [cell, delay] : dropped)
        firstRing += delay == 400 ? 1 : 0;
    // Two of the landing cell's six neighbours lie in the row above and hold bubbles, and the
    // limit of 99 drops both.
    EXPECT_EQ(firstRing, 2u);
    EXPECT_TRUE(Popped(landing));
}

TEST_F(BoardSpecialsTest, ABurstShotPopsItselfThenItsPlainNeighboursTwoStepsApart)
{
    // Under a full row, and alone against the ceiling.
    const struct {
        // The expected delays start with the shot itself, followed by its neighbours: 0 for the
        // first and 2 for the second. Against the ceiling there is the shot's own 0 alone.
        Cell landing;
        int16_t rows;
        std::vector<int32_t> steps;
    } cases[] = {{{6, 4}, 4, {0, 0, 2}}, {{6, 0}, 0, {0}}};
    for (const auto& c : cases) {
        BoardRig rig;
        // The bubble at (0, 0) keeps the board from being empty when no rows are added, and is too
        // far from (6, 0) to be caught.
        std::vector<std::pair<Cell, BubbleType>> cells{{{0, 0}, kSpecialsBlue}};
        for (int16_t column = 0; column < 13; ++column) {
            for (int16_t row = 0; row < c.rows; ++row)
                cells.push_back({{column, row}, kSpecialsBlue});
        }
        rig.Load(cells);
        rig.listener.pops.clear();
        rig.Shoot(c.landing, BubbleType{49, 0, 0});
        std::vector<int32_t> steps;
        for (const BubblePopInfo& pop : rig.listener.pops)
            steps.push_back(pop.delaySteps);
        EXPECT_EQ(steps, c.steps) << c.rows;
        EXPECT_EQ(rig.listener.pops.front().cell, c.landing);
        // One time bonus for each neighbour popped and none for the shot: two in the first case,
        // none in the second.
        EXPECT_EQ(rig.listener.Lines("OnTimeBonus").size(), c.steps.size() - 1);
        for (size_t k = 1; k < rig.listener.pops.size(); ++k)
            EXPECT_FALSE(rig.listener.pops[k].releasesCritters);
    }
}

TEST_F(BoardSpecialsTest, APaintShotMarksTheInnerRingsAndFallsBackToTheCurrentColour)
{
    const Cell landing(6, 6);
    LoadOverFullRows(6, {});
    // The queue's shot is no plain bubble, so the paint is the current colour's.
    m_rig.listener.currentShot = BubbleType{33, 0, 0};
    // Colour 8 is neither the shot's nor the filler's, so a painted cell can have got it only from
    // here.
    m_rig.listener.currentColour = 8;
    m_rig.Shoot(landing, BubbleType{57, 0, 0});
    const std::vector<Cell> inner = Rings(landing, 1);
    for (const Cell cell : Rings(landing, 3)) {
        if (cell.y >= landing.y)
            continue;
        // Three results by distance: the first ring gets colour 8 and flag 256, the second ring
        // the colour alone, the third stays as loaded.
        const std::vector<Cell> painted = Rings(landing, 2);
        BubbleType expected = kSpecialsBlue;
        if (std::find(inner.begin(), inner.end(), cell) != inner.end())
            expected = BubbleType{1, 8, 256};
        else if (std::find(painted.begin(), painted.end(), cell) != painted.end())
            expected = BubbleType{1, 8, 0};
        EXPECT_EQ(m_rig.At(cell)->GetType(), expected) << ToString(cell);
    }
    // The shot becomes a plain bubble too, marked like the first ring.
    EXPECT_EQ(m_rig.At(landing)->GetType(), (BubbleType{1, 8, 256}));
}

TEST_F(BoardSpecialsTest, ColourSeedsTurnPlainNeighboursAndLeaveLockedOnesAlone)
{
    const Cell landing(6, 3);
    std::vector<Cell> above;
    for (const Cell cell : Rings(landing, 1)) {
        if (cell.y == 2)
            above.push_back(cell);
    }
    ASSERT_EQ(above.size(), 2u);
    // The locked neighbour has the filler's colour, so the flag alone sets it apart from the other
    // one.
    LoadOverFullRows(3, {{above[1], BubbleType{1, 2, 0x20000}}});
    m_rig.listener.calls.clear();
    m_rig.Shoot(landing, BubbleType{69, 0, 0});
    EXPECT_TRUE(HasKind(above[0], 9));
    // The turned neighbour has its own activation waiting, while the locked one has kept its type
    // and has nothing queued.
    EXPECT_TRUE(m_rig.model->GetPackEventManager().HasBubbleEvent(m_rig.At(above[0]), PackEvent::eEvent_ActivateKind9));
    EXPECT_EQ(m_rig.At(above[1])->GetType(), (BubbleType{1, 2, 0x20000}));
    EXPECT_FALSE(m_rig.model->GetPackEventManager().HasPendingActivation(m_rig.At(above[1])));
    EXPECT_EQ(m_rig.listener.Lines("PlayCellAnimation"),
              std::vector<std::string>{"PlayCellAnimation " + std::to_string(0x4D44F4D1u) + " (6,3)"});
    // A seed that found groups is an effect, not a miss.
    EXPECT_TRUE(m_rig.listener.Lines("OnNoMatch").empty());
}

TEST_F(BoardSpecialsTest, ABigBlastReachesThreeRingsTenMillisecondsACellInWalkOrder)
{
    const Cell landing(6, 7);
    LoadOverFullRows(7, {});
    m_rig.listener.pops.clear();
    m_rig.Shoot(landing, BubbleType{70, 0, 0});
    const std::vector<Cell> cells = Rings(landing, 3);
    std::vector<Cell> placed;
    for (const Cell cell : cells) {
        if (cell.y < landing.y)
            placed.push_back(cell);
    }
    const auto times = Trace(placed, 400, [&](Cell _cell) { return Popped(_cell); });
    ASSERT_EQ(times.size(), placed.size());
    for (size_t k = 0; k < cells.size(); ++k) {
        if (cells[k].y < landing.y) {
            // The index k runs over the whole walk, so the centre and the empty cells take up
            // their 10 ms as well: a bubble at index 7 pops at 70 ms. Three full rings make 1 + 6
            // + 12 + 18 = 37 cells, the last at 360 ms, inside the trace of 400.
            EXPECT_EQ(times.at(ToString(cells[k])), 10u * k) << ToString(cells[k]);
        }
    }
    // Five rows above the landing cell, two beyond the third ring.
    EXPECT_FALSE(Popped({6, 2}));
    EXPECT_EQ(m_rig.listener.Lines("SquashPack"), std::vector<std::string>{"SquashPack (6,7) 10"});
}

} // namespace
} // namespace Kelvane::Fizzgrove
