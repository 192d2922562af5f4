/*
 * Drives a PuzzleBoardModel through BoardRig, which loads a layout, fires shots and records the
 * calls the model makes on its listener as text lines. A typical test loads a board, often clears
 * the listener so that loading leaves no trace in the results, acts once, and then compares the
 * recorded lines with the bubbles left in the cells. Tests on the BoardTest fixture share one rig
 * and a sound hook; table tests build a fresh rig for each case, so recorded calls and bubbles
 * cannot leak between cases. Expected lines are compared whole, so an extra, missing or reordered
 * call fails as well as a wrong one.
 */
#include "source/game/BubbleLogic.h"
#include "source/game/PackEventManager.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/tests/BoardTesting.h"

#include <gtest/gtest.h>

#include <map>

namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;

// The first two values are kind and colour, which the recorded lines print as kind/colour: kOrange
// appears as "1/4" in the expectations below. The third holds flags, zero for these plain bubbles.
const BubbleType kAqua{1, 1, 0};
const BubbleType kBlue{1, 2, 0};
const BubbleType kGreen{1, 3, 0};
const BubbleType kOrange{1, 4, 0};
const BubbleType kPink{1, 5, 0};

// Lives at file level because the sound hook is a lambda without captures and can reach only
// static state.
std::vector<int32_t> s_sounds;

// The sound hook is a static of the model, so it outlasts any one board. The constructor body sets
// it after m_rig is built, and the destructor body takes it away before m_rig is destroyed, so
// neither building nor tearing down the rig reaches the list.
class BoardTest : public ::testing::Test {
protected:
    BoardTest()
    {
        // The list outlives the fixture; without this, a test comparing the whole list would also
        // see the sounds of tests run earlier in the same process.
        s_sounds.clear();
        PuzzleBoardModel::s_playSound = [](int32_t _sound) { s_sounds.push_back(_sound); };
    }
    ~BoardTest() override { PuzzleBoardModel::s_playSound = nullptr; }

    PuzzleBoardModel& Model() { return *m_rig.model; }
    // Selects by prefix but returns the complete lines, so a call can be picked by name alone or
    // by name and cell: "OnCellCleared (4,4)" yields "OnCellCleared (4,4) 1050".
    std::vector<std::string> Lines(const std::string& _prefix) const { return m_rig.listener.Lines(_prefix); }

    BoardRig m_rig;
};

// Landing and matching on a level we ship.

class AuthoredBoardTest : public BoardTest {
protected:
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor. A failed load is therefore reported while the test body still runs.
    AuthoredBoardTest() { EXPECT_TRUE(m_rig.LoadLevel("level_0004", 11)); }
    // The cell must hold a bubble: At gives null for an empty cell and the result is dereferenced
    // here.
    int32_t ColourAt(Cell _cell) { return m_rig.At(_cell)->GetType().colour; }

    // Members are initialised before the constructor body runs, so the bundle folders are already
    // in place when LoadLevel is called there.
    BundleFolders m_bundle{KELVANE_BUNDLE};
};

TEST_F(AuthoredBoardTest, AShotBesideTwoOfItsColourPopsThreeStaggeredByDistance)
{
    // (1, 4) and (2, 4) are the whole group of their colour, both above (1, 5).
    const BubbleType shot{1, ColourAt({1, 4}), 0};
    // Counted before the shot lands. The shot adds one bubble and the match removes three, itself
    // included, so the board ends at placed + 1 - 3 = placed - 2.
    const int32_t placed = Model().CountPlacedBubbles();
    m_rig.listener.Clear();
    m_rig.Shoot({1, 5}, shot);

    EXPECT_EQ(Lines("OnMatch"), std::vector<std::string>{"OnMatch 3 1/" + std::to_string(shot.colour) + " 0"});
    std::map<std::string, int32_t> delays;
    // Keyed by cell, the map checks both which cells popped and when: the shot's own cell at step
    // 0, the two bubbles touching it at step 1.
    for (const BubblePopInfo& pop : m_rig.listener.pops) {
        delays[ToString(pop.cell)] = pop.delaySteps;
        EXPECT_TRUE(pop.awardsScore && pop.countsStatistics);
    }
    EXPECT_EQ(delays, (std::map<std::string, int32_t>{{"(1,5)", 0}, {"(1,4)", 1}, {"(2,4)", 1}}));
    EXPECT_EQ(m_rig.At({1, 4}), nullptr);
    EXPECT_EQ(Model().CountPlacedBubbles(), placed - 2);
    EXPECT_TRUE(Lines("OnNoMatch").empty());
}

TEST_F(AuthoredBoardTest, AShotBesideOneOfItsColourStaysAndReportsAMiss)
{
    // One neighbour of the colour plus the shot makes two, one short of the three that matched in
    // the test above.
    const BubbleType shot{1, ColourAt({11, 4}), 0};
    m_rig.listener.Clear();
    m_rig.Shoot({11, 5}, shot);
    EXPECT_TRUE(m_rig.listener.pops.empty());
    EXPECT_EQ(Lines("OnNoMatch"),
              std::vector<std::string>{"OnNoMatch 1/" + std::to_string(shot.colour) + " (11,5) 1"});
    // Fatal on purpose, since the lines below dereference the bubble.
    ASSERT_NE(m_rig.At({11, 5}), nullptr);
    EXPECT_TRUE(Model().IsOnBoardAt({11, 5}));
    EXPECT_EQ(m_rig.At({11, 5})->GetType(), shot);
    // Shown settled, its collider in the world.
    EXPECT_TRUE(m_rig.At({11, 5})->IsPhysicsOn());
}

// Landing and matching on small boards.

TEST_F(BoardTest, AGroupHangingOnlyFromPoppedBubblesDrops)
{
    // One chain down column 4. The shot at (3, 2) makes three blues, which pop; both oranges then
    // hang from nothing, while the aqua bubble stays because it sits in the top row. That leaves 5
    // + 1 - 3 - 2 = 1 bubble.
    m_rig.Load({{{4, 0}, kAqua}, {{4, 1}, kBlue}, {{4, 2}, kBlue}, {{4, 3}, kOrange}, {{4, 4}, kOrange}});
    m_rig.listener.Clear();
    m_rig.Shoot({3, 2}, kBlue);
    EXPECT_EQ(m_rig.listener.pops.size(), 3u);
    EXPECT_EQ(Lines("OnBubbleReleased"),
              (std::vector<std::string>{"OnBubbleReleased (4,3) 1/4", "OnBubbleReleased (4,4) 1/4"}));
    EXPECT_EQ(Lines("OnBubblesDropped"), std::vector<std::string>{"OnBubblesDropped 2"});
    // Released bubbles leave the board; their cells clear 50 ms apart.
    EXPECT_EQ(m_rig.At({4, 3}), nullptr);
    EXPECT_EQ(Lines("OnCellCleared (4,4)"), std::vector<std::string>{"OnCellCleared (4,4) 1050"});
    EXPECT_TRUE(Model().IsOnBoardAt({4, 0}));
    EXPECT_EQ(Model().CountPlacedBubbles(), 1);
}

// A level's pig lies loose in its cell until the board first scrolls; a drop before that
// lets it fall once, where it lay, rather than taking it off the board with its cell.
TEST_F(BoardTest, ALoosePigFallsFromItsCellWhenADropTakesTheCellOff)
{
    // Each case expects exactly one released line and one spawned line, so a pig that fell twice,
    // or was also released like an ordinary bubble, would fail.
    struct Case {
        const char* what;
        std::vector<std::pair<Cell, BubbleType>> layout;
        Cell pig;
        Cell shot;
        const char* released;
        const char* spawned;
    };
    // 0x2000 and 8192 are the same flag, the one that leaves a bubble loose. In the first case the
    // pig lies below the orange bubble that loses its support. In the second, the shot at (6, 0)
    // completes a row of three blues, the orange at (5, 1) drops, and the pig beside it goes too.
    const Case cases[] = {
        {"under a dropped group",
         {{{4, 0}, kAqua}, {{4, 1}, kBlue}, {{4, 2}, kBlue}, {{4, 3}, kOrange}, {{4, 4}, BubbleType{32, 2, 0x2000}}},
         {4, 4},
         {3, 2},
         "OnBubbleReleased (4,3) 1/4",
         "SpawnFallingBubbleAt (4,4) 32/2"},
        {"in a cell of its own beside the dropped bubble",
         {{{4, 0}, kBlue}, {{5, 0}, kBlue}, {{4, 1}, BubbleType{32, 2, 8192}}, {{5, 1}, kOrange}},
         {4, 1},
         {6, 0},
         "OnBubbleReleased (5,1) 1/4",
         "SpawnFallingBubbleAt (4,1) 32/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardRig rig;
        rig.Load(c.layout);
        // Confirms the starting state: At finds the loose pig in its cell, yet IsOnBoardAt is
        // false for it. The two queries are not interchangeable.
        ASSERT_NE(rig.At(c.pig), nullptr);
        ASSERT_FALSE(rig.model->IsOnBoardAt(c.pig));
        rig.listener.Clear();
        rig.Shoot(c.shot, kBlue);
        EXPECT_EQ(rig.listener.Lines("OnBubbleReleased"), std::vector<std::string>{c.released});
        EXPECT_EQ(rig.listener.Lines("SpawnFallingBubbleAt"), std::vector<std::string>{c.spawned});
        EXPECT_EQ(rig.At(c.pig), nullptr);
    }
}

TEST_F(BoardTest, AHiddenNeighbourIsPrimedWithItsSound)
{
    const BubbleType hidden{1, 5, 2048};
    m_rig.Load({{{4, 0}, kGreen}, {{4, 1}, hidden}});
    m_rig.Shoot({5, 1}, kOrange);
    EXPECT_TRUE(m_rig.At({4, 1})->m_primed);
    // The sound list is not cleared after loading, so this also requires that loading and landing
    // add no sound of their own.
    EXPECT_EQ(s_sounds, std::vector<int32_t>{308});
    EXPECT_EQ(Lines("OnNoMatch"), std::vector<std::string>{"OnNoMatch 1/4 (5,1) 1"});
    EXPECT_TRUE(Model().IsOnBoardAt({5, 1}));
}

TEST_F(BoardTest, KindSixtyEightJoinsEveryMatchALockedBubbleNone)
{
    struct Case {
        BubbleType neighbour;
        size_t pops;
    };
    // The shot and the green at (4, 0) make two, so the neighbour decides. Kind 68 counts as the
    // third although its colour is 1, not 3. The bubble with flag 0x20000 does not count although
    // its colour is 3, so nothing pops.
    const Case cases[] = {{{68, 1, 0}, 3}, {{1, 3, 0x20000}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.neighbour.kind);
        BoardRig rig;
        rig.Load({{{4, 0}, kGreen}, {{4, 1}, c.neighbour}});
        rig.Shoot({5, 0}, kGreen);
        EXPECT_EQ(rig.listener.pops.size(), c.pops);
        EXPECT_EQ(rig.listener.Lines("OnMatch").size(), c.pops > 0 ? 1u : 0u);
    }
}

TEST_F(BoardTest, ACountdownAtTwoPulsesFasterAfterTheNextShotAndExpiresOnTheOneAfter)
{
    // The fourth value of the countdown's type is its remaining count, here 2. Neither shot below
    // completes a colour match, so what happens comes from the countdown alone.
    m_rig.Load({{{4, 0}, kGreen}, {{5, 0}, BubbleType{14, 0, 0, 2}}, {{7, 0}, kBlue}});
    m_rig.Shoot({4, 1}, kPink);
    EXPECT_EQ(Lines("UpdateCountdownPulse"), std::vector<std::string>{"UpdateCountdownPulse (5,0) 250"});
    EXPECT_EQ(Model().GetCountdownCells().GetCount(), 1u);
    EXPECT_EQ(Lines("OnBoardChanged").size(), 1u);

    m_rig.listener.Clear();
    // The board now holds green, blue, the pink shot and this orange one beside the countdown.
    // Those four are transferred, which leaves the countdown as the one placed bubble.
    m_rig.Shoot({7, 1}, kOrange);
    EXPECT_EQ(Lines("StopPulse (5,0)").size(), 1u);
    // Every other bubble flies to the countdown and leaves the board; the countdown stays.
    EXPECT_EQ(Lines("OnBubbleTransferred").size(), 4u);
    EXPECT_EQ(Lines("OnSpecialBubbleTriggered"), std::vector<std::string>{"OnSpecialBubbleTriggered (5,0) 0"});
    EXPECT_TRUE(Lines("OnBoardChanged").empty());
    EXPECT_EQ(Model().CountPlacedBubbles(), 1);
    EXPECT_TRUE(m_rig.At({5, 0})->m_primed);
}

TEST_F(BoardTest, AttachTestsAndTopLandings)
{
    m_rig.Load({{{4, 0}, kGreen}});
    // No scroll: every cell takes a shot.
    EXPECT_TRUE(Model().CanAttachAt({9, 7}));
    EXPECT_TRUE(Model().HasSideNeighbour({5, 0}));
    EXPECT_FALSE(Model().HasSideNeighbour({6, 0}));
    // Colour bombs do not land at the top.
    EXPECT_FALSE(Model().LandAtTop({8, 0}, BubbleType{9, 0, 0}));
    // The same cell that refused the colour bomb accepts a blue bubble, so the refusal depended on
    // the type and left the cell free.
    EXPECT_TRUE(Model().LandAtTop({8, 0}, kBlue));
    EXPECT_TRUE(Model().IsOnBoardAt({8, 0}));
}

TEST_F(BoardTest, APowerShotPopsWhatItTouchesButNoBossPart)
{
    m_rig.Load({{{4, 0}, kGreen}, {{4, 1}, kBlue}, {{4, 2}, kOrange}, {{6, 0}, BubbleType{19, 2, 0}}});
    const Engine::Vec2 position = m_rig.geometry.GridToWorld({4, 1}, true);
    Model().HitWithPowerShot({4, 1}, BubbleType{40, 0, 0}, position, 2);
    // The green at (4, 0) touches the struck cell but is not popped. The 2 passed as the last
    // argument comes back at the end of the line.
    EXPECT_EQ(Lines("OnBubblePopped"), std::vector<std::string>{"OnBubblePopped (4,1) 2"});
    // What hung from it falls at once.
    EXPECT_EQ(Lines("OnBubbleReleased"), std::vector<std::string>{"OnBubbleReleased (4,2) 1/4"});
    // The orange bubble has already fallen, yet a drop check is still outstanding; the immediate
    // fall does not replace it.
    EXPECT_TRUE(Model().IsDropCheckPending());
    m_rig.listener.Clear();
    Model().HitWithPowerShot({6, 0}, BubbleType{40, 0, 0}, position, 0);
    EXPECT_TRUE(Model().IsOnBoardAt({6, 0}));
    EXPECT_TRUE(m_rig.listener.calls.empty());
}

// Drops.

TEST_F(BoardTest, OnABossLevelAGroupTiedToTheAnchorStays)
{
    // The level kind is fixed when the rig is built, so this test needs its own rig instead of the
    // fixture's.
    BoardRig rig(PuzzleBoardModel::kLevelKindBoss);
    // Nothing here touches the top row. The green at (7, 5) reaches the kind 19 bubble only
    // through the green at (6, 5), so support passes along the group; the orange at (2, 8) has no
    // such link and falls.
    rig.Load({{{5, 5}, BubbleType{19, 2, 0}}, {{6, 5}, kGreen}, {{7, 5}, kGreen}, {{2, 8}, kOrange}});
    const uint32_t stamp = rig.model->GetDropStamp();
    rig.model->DropFloatingBubbles(Engine::Vec2(0.0f, 0.0f));
    EXPECT_EQ(rig.listener.Lines("OnBubbleReleased"), std::vector<std::string>{"OnBubbleReleased (2,8) 1/4"});
    EXPECT_TRUE(rig.model->IsOnBoardAt({7, 5}));
    // An empty board moves the stamp by exactly one, as the next test shows, but a board with
    // groups moves it further. The difference between two stamps is therefore not a count of
    // drops.
    EXPECT_GT(rig.model->GetDropStamp(), stamp + 1);
}

TEST_F(BoardTest, AnEmptyBoardOnlyMovesTheStamp)
{
    const uint32_t stamp = Model().GetDropStamp();
    Model().DropFloatingBubbles(Engine::Vec2(0.0f, 0.0f));
    EXPECT_EQ(Model().GetDropStamp(), stamp + 1);
    EXPECT_TRUE(m_rig.listener.calls.empty());
}

TEST_F(BoardTest, ALinkedChildNeverFallsAloneItsGroupFallsWithTheParent)
{
    // A blocker of three cells hanging from nothing: parent (4, 3), children left and right.
    m_rig.Load({{{4, 3}, BubbleType{23, 0, 0}}});
    ASSERT_EQ(m_rig.At({3, 3})->m_linkType, PuzzleBoardBubble::kLinkChild);
    // The refused release must leave no record either: the full list compared below has (3,3) only
    // once, from the later fall of the group.
    ActorPackBubble* child = m_rig.At({3, 3});
    EXPECT_FALSE(Model().ReleaseBubble({3, 3}, Engine::Vec2(0.0f, 0.0f), child->GetType(), 1.0f, 1.0f));
    EXPECT_TRUE(child->IsOnBoard());

    Model().DropFloatingBubbles(Engine::Vec2(0.0f, 0.0f));
    // The parent falls with its descriptor; taking the group off releases each cell once more, empty.
    EXPECT_EQ(Lines("OnBubbleReleased"),
              (std::vector<std::string>{"OnBubbleReleased (4,3) 23/0", "OnBubbleReleased (3,3) 0/0",
                                        "OnBubbleReleased (5,3) 0/0", "OnBubbleReleased (4,3) 0/0"}));
    // Three cells and four release lines still count as one dropped bubble, because the linked
    // group is a single blocker.
    EXPECT_EQ(Lines("OnBubblesDropped"), std::vector<std::string>{"OnBubblesDropped 1"});
    EXPECT_EQ(Model().GetGrid().GetEntries().size(), 0u);
}

TEST_F(BoardTest, ABubbleWithAPendingPackEventStays)
{
    m_rig.Load({{{4, 0}, kGreen}, {{4, 3}, kBlue}});
    // The blue bubble hangs from nothing and would otherwise fall in the next call; the damage
    // still waiting for it is what holds it in place.
    Model().GetPackEventManager().QueueDamage(m_rig.At({4, 3}), 1000);
    Model().DropFloatingBubbles(Engine::Vec2(0.0f, 0.0f));
    EXPECT_TRUE(Lines("OnBubbleReleased").empty());
    EXPECT_TRUE(Model().IsOnBoardAt({4, 3}));
}

// Board changes and pops.

TEST_F(BoardTest, NothingPopsABossPart)
{
    m_rig.Load({{{4, 0}, BubbleType{19, 2, 0}}});
    BubblePopInfo info;
    Model().PopBubble(m_rig.At({4, 0}), info);
    EXPECT_TRUE(Model().IsOnBoardAt({4, 0}));
    EXPECT_TRUE(m_rig.listener.pops.empty());
}

TEST_F(BoardTest, AnExplosionDamagesAThreeCellBlockerOnceAndActivatesALockedBubble)
{
    // The blocker (4-6, 0) in the second ring, the locked bubble and a plain one in the first.
    m_rig.Load({{{5, 0}, BubbleType{23, 0, 0}}, {{5, 1}, BubbleType{1, 3, 0x20000}}, {{6, 2}, kBlue}});
    // Kept as a pointer so that the later checks follow this very bubble, not whatever its cell
    // holds by then.
    ActorPackBubble* locked = m_rig.At({5, 1});
    PuzzleBoardExplosionData blast({5, 2}, BubbleType{4, 0, 0}, 2, 0);
    Model().Explode(blast, false);
    EXPECT_TRUE(Model().IsOnBoardAt({5, 0}));
    EXPECT_TRUE(locked->IsOnBoard());
    // Only the plain blue bubble pops; the blocker and the locked bubble are also within reach but
    // stay on the board.
    EXPECT_EQ(m_rig.listener.pops.size(), 1u);

    PackEventManager& events = Model().GetPackEventManager();
    EXPECT_TRUE(events.HasPendingActivation(locked));
    // The activation is due after 150 ms: at 149 it is still pending, and one more millisecond
    // clears it. The bubble itself remains on the board.
    Model().UpdatePackEvents(149);
    EXPECT_TRUE(events.HasPendingActivation(locked));
    Model().UpdatePackEvents(1);
    EXPECT_FALSE(events.HasPendingActivation(locked));
    EXPECT_TRUE(locked->IsOnBoard());
    // The strike on the blocker is delivered later, so it shows up only after settling. It is
    // reported once, for the parent cell, though the blast covers three of its cells.
    m_rig.Settle();
    EXPECT_EQ(Lines("OnBubbleStruck"), std::vector<std::string>{"OnBubbleStruck 23 (5,0)"});
}

TEST_F(BoardTest, SettingABossPartChangesNothing)
{
    m_rig.Load({{{4, 0}, BubbleType{67, 0, 0}}, {{6, 0}, kBlue}});
    Model().SetBubbleAt({4, 0}, kGreen);
    EXPECT_EQ(m_rig.At({4, 0})->GetType().kind, 67);
    Model().SetBubbleAt({6, 0}, kGreen);
    EXPECT_EQ(m_rig.At({6, 0})->GetType(), kGreen);
    // The exact list also shows that the refused change at (4, 0) sent no notice.
    EXPECT_EQ(Lines("OnBubbleSet"), std::vector<std::string>{"OnBubbleSet (6,0)"});
}

TEST_F(BoardTest, ConversionsOfThreeWithTwoCandidatesConvertBoth)
{
    Engine::Testing::TempFolders folders;
    Engine::Testing::TempFolders::Put(folders.Bundle() / BubbleLogic::kRulesFile,
                                      R"({"splash_flower_logic": {"number_of_bubbles_to_spawn": 3,
                                          "number_of_player_shots": 6}})");
    // The rules file must be written before this call, which reads the numbers used below: three
    // bubbles to convert and six shots.
    m_rig.logic->LoadShotCounterRules();
    m_rig.Load({{{2, 0}, BubbleType{54, 0, 0}}, {{5, 0}, kBlue}, {{6, 0}, kGreen}});
    Model().SpreadConversions(m_rig.At({2, 0}));
    const std::vector<std::string> launched = Lines("OnConversionLaunched");
    ASSERT_EQ(launched.size(), 2u);
    // Which candidate is launched first is left open; only the delays are fixed, 500 ms apart. The
    // leading space keeps " 750" from matching inside a longer number such as 1750.
    EXPECT_NE(launched[0].find(" 750"), std::string::npos);
    EXPECT_NE(launched[1].find(" 1250"), std::string::npos);
    EXPECT_TRUE(Model().GetPackEventManager().HasGridBubbleChangeAt({5, 0}));
    EXPECT_TRUE(Model().GetPackEventManager().HasGridBubbleChangeAt({6, 0}));
    // The flower's marker now holds number_of_player_shots from the rules file.
    EXPECT_EQ(m_rig.At({2, 0})->GetType().marker, 6);
    // Once the end check has begun, nothing converts.
    m_rig.listener.Clear();
    m_rig.listener.settled = true;
    Model().SpreadConversions(m_rig.At({2, 0}));
    EXPECT_TRUE(Lines("OnConversionLaunched").empty());
}

// Queries.

TEST(BoardQueries, EmptyTopRowCellsCountTheInnerColumns)
{
    struct Case {
        int16_t width;
        bool filled;
        int32_t empty;
    };
    // The outermost column on each side is left out, so an empty row counts width - 2: 0 for 2, 1
    // for 3 and 11 for 13. In the filled case the blue bubble takes column 1, the only inner
    // column of a board three wide.
    const Case cases[] = {{2, false, 0}, {3, false, 1}, {3, true, 0}, {13, false, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        BoardRig rig(0, false, c.width);
        if (c.filled)
            rig.Load({{{1, 0}, kBlue}});
        EXPECT_EQ(rig.model->CountEmptyTopRowCells(), c.empty);
    }
}

TEST(BoardQueries, LooseBubblesScatterWithinFourteenPixels)
{
    BoardRig rig;
    // A fixed seed makes the C library's random sequence the same on each run.
    std::srand(5);
    for (short column = 1; column <= 10; ++column)
        rig.model->AddLevelBubble(0, {column, 0}, BubbleType{1, 3, 8192});
    rig.model->AddLevelBubble(0, {11, 0}, BubbleType{36, 0, 8192});
    PuzzleBoardForecaster& forecast = rig.model->GetForecaster();
    for (short column = 1; column <= 10; ++column) {
        // One AddLevelBubble call with the loose flag gives two free bubbles in the forecast,
        // while the cell itself still counts as empty.
        const ForecastCell& cell = forecast.GetCell({column, 0});
        EXPECT_TRUE(cell.IsEmpty());
        ASSERT_EQ(cell.freeBubbles.GetCount(), 2u);
        for (const FreeBubbleInfo* loose : cell.freeBubbles) {
            EXPECT_LE(std::abs(loose->offset.x), 14.0f);
            EXPECT_LE(std::abs(loose->offset.y), 14.0f);
            EXPECT_GE(loose->angle, 0.0f);
            EXPECT_LE(loose->angle, 0.8727f);
        }
    }
    // Kind 36 is the exception: a single free bubble, exactly at the centre of its cell.
    const ForecastCell& bomb = forecast.GetCell({11, 0});
    ASSERT_EQ(bomb.freeBubbles.GetCount(), 1u);
    EXPECT_EQ(bomb.freeBubbles[0]->offset, Engine::Vec2(0.0f, 0.0f));
}

TEST(BoardQueries, ARandomLowCellComesFromTheLowestRowsAndNeverFromTheExcluded)
{
    BoardRig rig;
    // The countdown at (4, 7) is lower than the blue bubbles but is not a plain one, so the search
    // starts from row 5 and draws from rows 3 to 5.
    std::vector<std::pair<Cell, BubbleType>> cells{{{4, 7}, BubbleType{14, 0, 0}}};
    for (short row = 0; row <= 5; ++row)
        cells.push_back({{4, row}, kBlue});
    rig.Load(cells);
    Cell cell;
    PuzzleBoardModel::Cells excluded;
    // The lowest row with a plain bubble and the two above it.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(rig.model->PickRandomLowCell(excluded, cell));
        EXPECT_GE(cell.y, 3);
    }
    // Excluded there, the scan goes on up to the next candidate.
    for (short row = 3; row <= 5; ++row)
        excluded.Add({4, row});
    ASSERT_TRUE(rig.model->PickRandomLowCell(excluded, cell));
    EXPECT_EQ(cell, Cell(4, 2));
    for (short row = 0; row <= 2; ++row)
        excluded.Add({4, row});
    // The list now covers rows 0 to 5, since the earlier exclusions are still in it. With only the
    // countdown left, the pick reports failure.
    EXPECT_FALSE(rig.model->PickRandomLowCell(excluded, cell));
}

TEST(BoardQueries, ForecastingAndScrollBookkeeping)
{
    BoardRig rig;
    rig.model->SetForecasting(true);
    EXPECT_EQ(rig.model->GetRowOffset(), 2);
    rig.model->SetForecasting(false);
    // Turning forecasting off does not take the row offset back.
    EXPECT_EQ(rig.model->GetRowOffset(), 2);
    EXPECT_EQ(rig.model->GetForecaster().GetRowShift(), 0);
    rig.model->GetForecaster().SetRowShift(2);
    rig.model->SetRowOffset(-3);
    EXPECT_EQ(rig.model->GetFirstLiveRow(), 2);
    rig.model->GetForecaster().SetRowShift(1);
    EXPECT_EQ(rig.model->GetFirstLiveRow(), 0);

    BoardRig boss(PuzzleBoardModel::kLevelKindBoss);
    boss.model->SetScrollEnabled(true);
    boss.listener.Clear();
    EXPECT_FALSE(boss.model->UpdateScroll(true));
    EXPECT_TRUE(boss.listener.calls.empty());
}

// A restart rebuilds the board in the bubbles of the last play: the kind lists follow the new board.
TEST(BoardQueries, ARestartListsTheNewBoardsFlowersOnly)
{
    BoardRig rig;
    rig.Load({{{2, 0}, BubbleType{54, 0, 0}}, {{5, 0}, kBlue}});
    rig.model->ResetBoard();
    rig.Load({{{2, 0}, kBlue}, {{5, 0}, BubbleType{54, 0, 0}}});
    // Fetched after the second load. Had the first board's flower stayed listed, the count would
    // be 2.
    const Engine::Array<ActorPackBubble*>& flowers = rig.model->GetBubblesOfKind(54);
    ASSERT_EQ(flowers.GetCount(), 1u);
    EXPECT_EQ(flowers[0], rig.At({5, 0}));
}

TEST(BoardQueries, ADirectedLineNeverKeepsItsDirection)
{
    BoardRig rig;
    rig.Load({{{4, 0}, BubbleType{65, 0, 0}}});
    ActorPackBubble* bubble = rig.At({4, 0});
    ASSERT_EQ(rig.model->GetBubblesOfKind(65).GetCount(), 1u);
    // Repeated because one draw could differ by luck. The direction is read afresh before each
    // call, so every new one is compared with its immediate predecessor.
    for (int i = 0; i < 50; ++i) {
        const int32_t before = bubble->GetDirection();
        rig.model->ReaimDirectedLines();
        EXPECT_NE(bubble->GetDirection(), before);
        EXPECT_TRUE(BubbleBase::IsOneOf(bubble->GetDirection(), {1, 2, 3, 4}));
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
