/*
 * Puts hovering blockers through hits, jumps, scrolling and removal with a real manager, real
 * views and real pack animations. A hit goes to the manager, which asks BlockerRig for a free cell
 * and hands the jump back to it, and the rig starts the animation that drives the view. Landing
 * cells have to be queued in m_freeCells before the hit that needs them. The tests step time by
 * hand, through Frame, FinishMoves or direct Update calls, then check cells, signals, sounds, view
 * groups and node positions. The audio manager is shared by the whole suite, so a sound must be
 * stopped before it can be checked afresh.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/audio/AudioManager.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/HoveringBlockerPackAnimator.h"
#include "source/game/base/IHoveringBlockerManagerCB.h"
#include "source/game/PackAnimationsManager.h"
#include "source/game/actors/HoveringBlockerManager.h"
#include "source/game/actors/HoveringBlockerView.h"
#include "source/game/actors/pegdragons/PegPathFollower.h"
#include "source/game/actors/tests/CharacterTesting.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Cell = PositionTemplate<short>;
using Group = HoveringBlockerView::eGroup;

constexpr int32_t kHitSound = 324;
constexpr int32_t kDestroyedSound = 323;

// Stands where the board manager does: offers the free cells queued by the
// test and flies blockers through the real pack animations.
class BlockerRig : public IHoveringBlockerManagerCB {
public:
    // The geometry and the root exist before the manager receives their addresses. Members are
    // destroyed in reverse order, so the manager also goes before them and before the animations.
    BlockerRig()
        : m_root(new Engine::Node()), m_geometry(58, false, Engine::Vec2(0.0f, 100.0f)), m_animations(22, nullptr),
          m_manager(std::make_unique<HoveringBlockerManager>(this, &m_geometry, m_root.Get(), 22))
    {
    }

    // Each call replaces m_lastOccupied, so a test sees the cells sent with the latest request,
    // even when the answer is no. Free cells go out in queue order, and _out stays untouched when
    // the queue is empty.
    bool FindFreeCell(const Engine::Array<Cell>& _occupied, Cell& _out) override
    {
        m_lastOccupied.clear();
        for (const Cell cell : _occupied)
            m_lastOccupied.push_back(cell);
        if (m_freeCells.empty())
            return false;
        _out = m_freeCells.front();
        m_freeCells.pop_front();
        return true;
    }
    void MoveBlocker(HoveringBlocker* _blocker, const Cell& _from, const Cell& _to, int32_t _delayMs) override
    {
        // The manager pairs blockers with views, so the view is looked up there. The move then
        // counts in m_animations until it is done, which is what FinishMoves waits for.
        m_animations.AddHoveringBlockerMove(_blocker, m_manager->GetView(_blocker), _from, _to, _delayMs);
    }
    Engine::Vec2 GetCellPosition(Cell _cell) override { return m_geometry.ModelCellToWorld(_cell); }

    // One frame for animations, blockers and scene, in that order. Checks on a node's visibility
    // belong after a Frame, not straight after a call on the manager.
    void Frame(uint32_t _ms)
    {
        m_animations.Update(_ms);
        m_manager->Update(_ms);
        Content::Testing::StepFrame(_ms, *m_root);
    }
    // Frames until the move animations are done; false when they never end.
    bool FinishMoves()
    {
        // The cap is 200 frames of 16 ms, 3200 ms for delay and flight together, so a stuck move
        // fails the test instead of hanging it.
        for (int i = 0; i < 200 && m_animations.GetCount() != 0; ++i)
            Frame(16);
        return m_animations.GetCount() == 0;
    }

    Engine::SharedPtr<Engine::Node> m_root;
    BoardGeometry m_geometry;
    PackAnimationsManager m_animations;
    std::unique_ptr<HoveringBlockerManager> m_manager;
    std::deque<Cell> m_freeCells;
    std::vector<Cell> m_lastOccupied;
};

// Counts what a blocker signals.
struct SignalLog : Crosslane_Legacy::SignalListener {
    // Records what fires from here on, so it is built after the blocker is added and before the
    // hit it should see.
    explicit SignalLog(HoveringBlocker& _blocker)
    {
        _blocker.GetHitSignal().Connect({this, &SignalLog::OnHit});
        _blocker.GetDestroyedSignal().Connect({this, &SignalLog::OnDestroyed});
        _blocker.GetScrolledInSignal().Connect({this, &SignalLog::OnScrolledIn});
        _blocker.GetScrolledOutSignal().Connect({this, &SignalLog::OnScrolledOut});
    }
    // Gets the cell the rock leaves, not the one it flies to, with the hits taken so far. The
    // breaking hit arrives in OnDestroyed instead.
    void OnHit(Cell _left, int32_t _hits) { hits.push_back({_left, _hits}); }
    void OnDestroyed(Cell _cell) { destroyed.push_back(_cell); }
    void OnScrolledIn(int32_t _offset) { scrolledIn.push_back(_offset); }
    void OnScrolledOut(int32_t _offset) { scrolledOut.push_back(_offset); }

    std::vector<std::pair<Cell, int32_t>> hits;
    std::vector<Cell> destroyed;
    std::vector<int32_t> scrolledIn;
    std::vector<int32_t> scrolledOut;
};

// Reads the scene node's own transform and drops z, so the result compares directly with
// ModelCellToWorld.
Engine::Vec2 Position(const HoveringBlockerView& _view)
{
    const Engine::Vec3& position = _view.GetNode()->GetTransform()->GetPosition();
    return {position.x, position.y};
}

class HoveringBlockerTest : public ::testing::Test {
protected:
    // Runs once before the first test: the bundle and the sounds are shared, while each test gets
    // a BlockerRig of its own.
    static void SetUpTestSuite()
    {
        Tests::UseLevelBundle({});
        AudioManager::GetInstance().LoadLevelSounds();
    }
    // The fixed seed makes anything drawn from rand() repeat from run to run. The sounds are
    // stopped because one still playing from an earlier test would satisfy the IsSoundPlaying
    // checks.
    void SetUp() override
    {
        std::srand(7);
        Audio().StopSound(kHitSound);
        Audio().StopSound(kDestroyedSound);
    }
    static AudioManager& Audio() { return AudioManager::GetInstance(); }

    // With offset 0 the board row equals the absolute row, so the cell just filled is looked up as
    // given. Null means no blocker was made there.
    HoveringBlocker* AddAt(int32_t _type, Cell _cell)
    {
        const Cell cells[] = {_cell};
        m_rig.m_manager->AddBlockers(cells, _type);
        return m_rig.m_manager->GetBlockerAt(_cell, 0);
    }
    HoveringBlockerView* ViewOf(HoveringBlocker* _blocker) { return m_rig.m_manager->GetView(_blocker); }

    BlockerRig m_rig;
};

// The rock goes from (4, 3) to (2, 8) on the first hit and to (6, 9) on the second, and the third
// breaks it there.
TEST_F(HoveringBlockerTest, RockJumpsFromTwoHitsAndBreaksOnTheThird)
{
    HoveringBlocker* rock = AddAt(HoveringBlocker::kMovingRock, {4, 3});
    ASSERT_NE(rock, nullptr);
    SignalLog log(*rock);
    HoveringBlockerManager& manager = *m_rig.m_manager;
    m_rig.m_freeCells = {{2, 8}, {6, 9}, {1, 10}};

    EXPECT_TRUE(manager.HitAt({4, 3}, 0));
    EXPECT_TRUE(Audio().IsSoundPlaying(kHitSound));
    // Stopped by hand, so that the next check passes only if the second hit starts the sound
    // again.
    Audio().StopSound(kHitSound);
    // The cell changes as the jump is ordered, before the flight has moved anything.
    EXPECT_EQ(rock->GetCell(), Cell(2, 8));
    // The rock asking counts among the occupied cells.
    EXPECT_EQ(m_rig.m_lastOccupied, std::vector<Cell>{Cell(4, 3)});
    // In flight it takes no hit, at either end.
    EXPECT_FALSE(manager.HitAt({2, 8}, 0));
    EXPECT_FALSE(manager.HitAt({4, 3}, 0));
    ASSERT_TRUE(m_rig.FinishMoves());

    EXPECT_TRUE(manager.HitAt({2, 8}, 0));
    EXPECT_TRUE(Audio().IsSoundPlaying(kHitSound));
    Audio().StopSound(kHitSound);
    ASSERT_TRUE(m_rig.FinishMoves());
    EXPECT_TRUE(manager.HitAt({6, 9}, 0));

    EXPECT_FALSE(Audio().IsSoundPlaying(kHitSound));
    EXPECT_TRUE(Audio().IsSoundPlaying(kDestroyedSound));
    EXPECT_FALSE(rock->IsAlive());
    EXPECT_EQ(rock->GetCell(), Cell(6, 9));
    // The breaking hit asks for no cell, so (1, 10) is still in the queue.
    EXPECT_EQ(m_rig.m_freeCells.size(), 1u);
    const std::vector<std::pair<Cell, int32_t>> hits = {{{4, 3}, 1}, {{2, 8}, 2}};
    EXPECT_EQ(log.hits, hits);
    EXPECT_EQ(log.destroyed, std::vector<Cell>{Cell(6, 9)});
    // Still counted, no longer covering.
    EXPECT_EQ(manager.CountOfType(HoveringBlocker::kMovingRock), 1);
    Engine::Array<Cell> covered;
    manager.CollectVisibleCells(covered);
    EXPECT_EQ(covered.GetCount(), 0u);
    EXPECT_FALSE(manager.IsBlockerAt({6, 9}, 0));
}

// The queue is empty, so FindFreeCell says no at the first hit. The rock then breaks where it is,
// with no hit signal, no hit sound and no move started.
TEST_F(HoveringBlockerTest, RockWithNowhereToGoBreaksAtOnce)
{
    HoveringBlocker* rock = AddAt(HoveringBlocker::kMovingRock, {4, 3});
    SignalLog log(*rock);
    EXPECT_TRUE(m_rig.m_manager->HitAt({4, 3}, 0));
    EXPECT_FALSE(rock->IsAlive());
    EXPECT_TRUE(log.hits.empty());
    EXPECT_EQ(log.destroyed, std::vector<Cell>{Cell(4, 3)});
    EXPECT_TRUE(Audio().IsSoundPlaying(kDestroyedSound));
    EXPECT_FALSE(Audio().IsSoundPlaying(kHitSound));
    EXPECT_EQ(m_rig.m_animations.GetCount(), 0u);
}

// A free cell is queued to show that the jelly stays put even when it could jump. HitAt still
// returns true for it, which means the hit met a blocker, not that it did damage.
TEST_F(HoveringBlockerTest, JellyAbsorbsHitsUntilTheBoardClearsItsCell)
{
    HoveringBlocker* jelly = AddAt(HoveringBlocker::kJelly, {5, 2});
    SignalLog log(*jelly);
    m_rig.m_freeCells = {{1, 1}};
    HoveringBlockerManager& manager = *m_rig.m_manager;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(manager.HitAt({5, 2}, 0));
    EXPECT_TRUE(jelly->IsAlive());
    EXPECT_EQ(jelly->GetCell(), Cell(5, 2));
    EXPECT_TRUE(log.hits.empty());
    EXPECT_FALSE(Audio().IsSoundPlaying(kHitSound));

    // A cell with no blocker destroys nothing.
    manager.DestroyAt({4, 2}, 0, 1000);
    EXPECT_EQ(manager.GetDyingCount(), 0u);
    manager.DestroyAt({5, 2}, 0, 1000);
    EXPECT_FALSE(jelly->IsAlive());
    EXPECT_EQ(manager.GetDyingCount(), 1u);
    // DestroyAt takes the jelly out of the count at once and lists it as dying, unlike the rock
    // broken by hits, which is still counted.
    EXPECT_EQ(manager.CountOfType(HoveringBlocker::kJelly), 0);
    EXPECT_TRUE(ViewOf(jelly)->IsDying());
    EXPECT_EQ(ViewOf(jelly)->GetCurrentGroup(), Group::kDestroyed);
}

// Blockers keep absolute rows, and the board row is the absolute row minus the scroll offset. For
// this rock in row 0, offset 2 gives -2, where hits miss it, and offset 1 gives -1, where it can
// be hit again.
TEST_F(HoveringBlockerTest, RowOffsetsMakeRowsAbsoluteAndOffScreenBlockersIgnoreHits)
{
    HoveringBlocker* rock = AddAt(HoveringBlocker::kMovingRock, {3, 0});
    SignalLog log(*rock);
    HoveringBlockerManager& manager = *m_rig.m_manager;
    HoveringBlockerView* view = ViewOf(rock);
    // The board scrolled two rows on: the rock sits at board row -2, off screen.
    manager.SetScrollOffset(2);
    EXPECT_EQ(log.scrolledOut, std::vector<int32_t>{2});
    EXPECT_FALSE(manager.HitAt({3, -2}, 2));
    // IsShown turns false with the scroll itself; the node's visibility is checked a frame later.
    EXPECT_FALSE(view->IsShown());
    m_rig.Frame(16);
    EXPECT_FALSE(view->GetNode()->IsVisible());

    manager.SetScrollOffset(1);
    EXPECT_EQ(log.scrolledIn, std::vector<int32_t>{1});
    EXPECT_TRUE(manager.IsBlockerAt({3, -1}, 1));
    Engine::Array<Cell> covered;
    manager.CollectVisibleCells(covered);
    ASSERT_EQ(covered.GetCount(), 1u);
    EXPECT_EQ(covered[0], Cell(3, -1));

    // A free cell comes back in board rows and is stored absolute.
    m_rig.m_freeCells = {{6, 5}};
    EXPECT_TRUE(manager.HitAt({3, -1}, 1));
    EXPECT_EQ(m_rig.m_lastOccupied, std::vector<Cell>{Cell(3, -1)});
    // Board row 5 plus scroll offset 1 makes absolute row 6.
    EXPECT_EQ(rock->GetCell(), Cell(6, 6));
}

TEST_F(HoveringBlockerTest, OnlyRocksAndJelliesAreMade)
{
    HoveringBlockerManager& manager = *m_rig.m_manager;
    Engine::Node* layer = manager.GetLayer();
    EXPECT_EQ(m_rig.m_root->GetFirstChild(), layer);
    // A type it does not make gives null and adds no node to the layer, so the result has to be
    // checked before use.
    EXPECT_EQ(manager.Create(3), nullptr);
    EXPECT_EQ(layer->GetChildCount(), 0u);
    EXPECT_NE(manager.Create(HoveringBlocker::kJelly), nullptr);
    EXPECT_EQ(layer->GetChildCount(), 1u);
}

// The group follows the damage: idle, one hit, two hits. Flying replaces it only while the rock is
// in the air, and landing brings the damage group back.
TEST_F(HoveringBlockerTest, ViewShowsTheDamageThenFliesAfterTheDelay)
{
    HoveringBlocker* rock = AddAt(HoveringBlocker::kMovingRock, {4, 3});
    HoveringBlockerView* view = ViewOf(rock);
    m_rig.m_manager->PlaceViews();
    m_rig.Frame(16);
    EXPECT_EQ(view->GetCurrentGroup(), Group::kIdle);

    m_rig.m_freeCells = {{2, 8}, {6, 9}};
    ASSERT_TRUE(m_rig.m_manager->HitAt({4, 3}, 0));
    EXPECT_EQ(view->GetCurrentGroup(), Group::kOneHit);
    ASSERT_TRUE(m_rig.FinishMoves());
    EXPECT_EQ(view->GetCurrentGroup(), Group::kOneHit);

    const Engine::Vec2 from = m_rig.m_geometry.ModelCellToWorld({2, 8});
    ASSERT_TRUE(m_rig.m_manager->HitAt({2, 8}, 0));
    EXPECT_EQ(view->GetCurrentGroup(), Group::kTwoHits);
    // Through the 500 ms delay it stays at the cell it leaves, the hit playing.
    for (int elapsed = 0; elapsed + 16 < 500; elapsed += 16) {
        // The loop runs 31 frames, 496 ms, and so stops just short of the delay's end. The two
        // frames after it reach 528 ms, which is 28 ms into the flight.
        m_rig.Frame(16);
        EXPECT_EQ(Position(*view), from) << elapsed;
    }
    EXPECT_EQ(view->GetCurrentGroup(), Group::kTwoHits);
    m_rig.Frame(16);
    m_rig.Frame(16);
    EXPECT_EQ(view->GetCurrentGroup(), Group::kFlying);
    EXPECT_GT(view->GetMoveProgress(), 0.0f);

    // The board scrolls a row mid-flight: the flight goes on from the cell's new place.
    m_rig.m_geometry.SetModelRowOffset(1);
    // Only the manager is updated, and with 0 ms, so the view takes up the new row offset while
    // its progress stays at the value saved here.
    const float progress = view->GetMoveProgress();
    m_rig.m_manager->Update(0);
    m_rig.m_manager->Update(0);
    PegPathFollower path(true, Engine::Vec2(0.0f, 0.0f),
                         m_rig.m_geometry.ModelCellToWorld({6, 9}) - m_rig.m_geometry.ModelCellToWorld({2, 8}), 1.0f,
                         1000.0f);
    path.SetProgress(progress);
    // The path starts at the origin and spans the difference between the two cells, so the start
    // cell's new position has to be added.
    const Engine::Vec2 expected = m_rig.m_geometry.ModelCellToWorld({2, 8}) + path.GetPosition();
    EXPECT_NEAR(Position(*view).x, expected.x, 0.01f);
    EXPECT_NEAR(Position(*view).y, expected.y, 0.01f);

    ASSERT_TRUE(m_rig.FinishMoves());
    EXPECT_EQ(view->GetCurrentGroup(), Group::kTwoHits);
    EXPECT_FALSE(view->IsPathActive());
    EXPECT_EQ(Position(*view), m_rig.m_geometry.ModelCellToWorld({6, 9}));
}

TEST_F(HoveringBlockerTest, ViewHidesOffScreenAndComesBackWithItsDamage)
{
    HoveringBlocker* rock = AddAt(HoveringBlocker::kMovingRock, {4, 3});
    HoveringBlockerView* view = ViewOf(rock);
    m_rig.m_freeCells = {{2, 8}};
    ASSERT_TRUE(m_rig.m_manager->HitAt({4, 3}, 0));
    ASSERT_TRUE(m_rig.FinishMoves());

    // The rock is in row 8, and 8 minus -14 puts it at board row 22, off screen at the opposite
    // end from the negative rows.
    m_rig.m_manager->SetScrollOffset(-14);
    // A hidden view reports -1 instead of a damage group. Scrolling back restores the group for
    // the one hit taken.
    EXPECT_EQ(view->GetCurrentGroup(), -1);
    m_rig.Frame(16);
    EXPECT_FALSE(view->GetNode()->IsVisible());
    m_rig.m_manager->SetScrollOffset(0);
    EXPECT_EQ(view->GetCurrentGroup(), Group::kOneHit);
    m_rig.Frame(16);
    EXPECT_TRUE(view->GetNode()->IsVisible());
}

TEST_F(HoveringBlockerTest, BlockerClearedInFlightEndsItsFlightAndIsDropped)
{
    HoveringBlocker* rock = AddAt(HoveringBlocker::kMovingRock, {4, 3});
    HoveringBlockerView* view = ViewOf(rock);
    HoveringBlockerManager& manager = *m_rig.m_manager;
    m_rig.m_freeCells = {{2, 8}};
    ASSERT_TRUE(manager.HitAt({4, 3}, 0));
    m_rig.Frame(16);
    // Its destination is cleared while it flies: found there, since its cell is already the destination.
    manager.DestroyAt({2, 8}, 0, 1000);
    EXPECT_FALSE(rock->IsAlive());
    EXPECT_EQ(manager.GetDyingCount(), 1u);
    // Setting the offset, even to the same value, also drops dying blockers that have finished.
    // This rock is still flying, so it is kept.
    manager.SetScrollOffset(0);
    EXPECT_EQ(manager.GetDyingCount(), 1u);

    ASSERT_TRUE(m_rig.FinishMoves());
    EXPECT_TRUE(view->IsFinished());
    EXPECT_FALSE(view->IsShown());
    m_rig.Frame(16);
    EXPECT_FALSE(view->GetNode()->IsVisible());
    // The flight is over and the view finished, so the same call now drops the rock. Neither rock
    // nor view is used after it.
    manager.SetScrollOffset(0);
    EXPECT_EQ(manager.GetDyingCount(), 0u);
}

// Whole cells count, at 120 ms each and with at least 480 ms in all. One cell would give 120 and
// is raised to 480, seven give 840, and the diagonal of 5.66 counts as five and gives 600.
TEST_F(HoveringBlockerTest, MoveTakes120MsACellAndEndsAtProgressOne)
{
    struct Case {
        Cell to;
        int32_t durationMs;
    };
    // From (3, 3): a neighbour, seven cells along the row, a diagonal of 5.66 cells.
    const Case cases[] = {{{4, 3}, 480}, {{10, 3}, 840}, {{7, 7}, 600}};
    for (const Case& c : cases) {
        HoveringBlocker* rock = m_rig.m_manager->Create(HoveringBlocker::kMovingRock);
        rock->SetCell({3, 3}, 0);
        HoveringBlockerView* view = ViewOf(rock);
        HoveringBlockerPackAnimator mover(rock, view, {3, 3}, c.to, 500);
        EXPECT_EQ(mover.GetDurationMs(), c.durationMs);
        // One millisecond short of the 500 ms delay, so nothing has moved. The next update spends
        // 1 ms on the delay and the rest on half the flight: for 480 ms that is 240, progress 0.5.
        mover.Update(499);
        EXPECT_EQ(view->GetMoveProgress(), 0.0f);
        mover.Update(1 + uint32_t(c.durationMs) / 2);
        EXPECT_NEAR(view->GetMoveProgress(), 0.5f, 1e-6f);
        EXPECT_FALSE(mover.IsFinished());
        // A long frame overshoots the end.
        mover.Update(uint32_t(c.durationMs));
        EXPECT_TRUE(mover.IsFinished());
        EXPECT_EQ(view->GetMoveProgress(), 1.0f);
        EXPECT_FALSE(view->IsPathActive());
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
