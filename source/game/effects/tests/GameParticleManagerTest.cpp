/*
 * Runs GameParticleManager and ShotTrail in a live scene graph, mostly in 16 ms frames, and checks
 * when effects start, move, stop emitting and are let go. A frame steps the scene first and the
 * manager second, so the manager judges each set by the particles it has left in that same frame.
 * The tests pick effects out of the manager's lists by index, in the order they were added. A test
 * that looks at a set after its removal holds a SharedPtr of its own. Loops that wait for
 * particles to die are capped, so a set that stays alive fails an expectation instead of hanging
 * the run.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Core/Random.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/effects/FireworkEffect.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/effects/ShotTrail.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Kelvane::Fizzgrove {
namespace {

using Content::Testing::StepFrame;
using Engine::ParticleEffectSet;
using Engine::Vec2;
using Cell = GameParticleManager::Cell;

constexpr uint32_t kSpark = 0x99B2A8CD;

// A board of 58-pixel cells whose rows the tests shift.
class CellSource {
public:
    // Rows are 50 pixels apart: row 2 gives y = 100 and row 3 gives y = 150, the two values the
    // row shift test expects.
    Vec2 Position(Cell _cell) { return Vec2(float(_cell.x) * 58.0f, float(_cell.y) * 50.0f); }
};

class ParticleManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FAIL returns from SetUp, and GoogleTest does not run a test body after a fatal failure
        // here, so no test meets a null m_root or m_manager.
        if (Content::Testing::BundleAssets() == nullptr)
            FAIL() << "no offscreen GL context or content bundle: the GL tests need Mesa (scripts/install-deps)";
        // Restarts the rand() sequence for each test, so what draws on it does not depend on which
        // tests ran before.
        std::srand(7);
        m_root = new Engine::Node();
        m_manager = std::make_unique<GameParticleManager>(
            m_root.Get(), GameParticleManager::CellPositionSource(&m_cells, &CellSource::Position));
    }

    // One frame as the level runs it: the scene, then the manager.
    void Frame(uint32_t _ms)
    {
        // With the manager second, a set that loses its last particle in this step is dropped in
        // the same frame and not one later.
        StepFrame(_ms, *m_root);
        m_manager->Update(_ms);
    }

    // Members are destroyed in reverse order, so the manager goes first, while the root it was
    // given and the cell source its callback points to still exist.
    CellSource m_cells;
    Engine::SharedPtr<Engine::Node> m_root;
    std::unique_ptr<GameParticleManager> m_manager;
};

TEST_F(ParticleManager, ASetLeavesInTheFirstUpdateAfterItDiedOutAndNeverWhileItEmits)
{
    m_manager->AddShatter(Vec2(100, 100), kSpark, 45.0f, 1.0f);
    // This reference keeps the set alive once the manager has dropped it, so its parent can still
    // be read at the end.
    Engine::SharedPtr<ParticleEffectSet> set(m_manager->GetEffects()[0]);
    ASSERT_EQ(set->GetParent(), m_manager->GetLayer());
    uint32_t elapsed = 0;
    bool diedOut = false;
    while (!diedOut && elapsed < 5000) {
        StepFrame(16, *m_root);
        elapsed += 16;
        // Taken between the two halves of a frame, which is why Frame is not used here. Both
        // conditions count: a set that still emits may have no particles at the moment.
        diedOut = !set->m_emitting && set->GetCount() == 0;
        EXPECT_EQ(m_manager->GetEffects().GetCount(), 1u) << elapsed;
        m_manager->Update(16);
        // In steps of 16 ms the last pass through this check is at 992; from 1008 on the set may
        // leave.
        if (elapsed < 1000) {
            EXPECT_EQ(set->GetParent(), m_manager->GetLayer()) << elapsed;
        }
        EXPECT_EQ(m_manager->GetEffects().GetCount(), diedOut ? 0u : 1u) << elapsed;
    }
    EXPECT_TRUE(diedOut);
    EXPECT_GE(elapsed, 1000u);
    EXPECT_EQ(set->GetParent(), nullptr);
}

TEST_F(ParticleManager, AStreakWaitsAtItsStartUntilTheDelayHasDroppedBelowZero)
{
    m_manager->AddStreak(Vec2(0, 0), Vec2(320, 160), kSpark, 250, 500);
    GameParticleManager::StreakParticleEffect* streak = m_manager->GetStreaks()[0];
    Engine::SharedPtr<ParticleEffectSet> set(streak->set);
    // Sixteen frames take 256 ms off the delay of 250: the last one brings it from 10 to -6. The 6
    // ms of overshoot are not added to elapsed, which is 16 and not 22 after the next frame.
    for (int frame = 1; frame <= 16; ++frame) {
        Frame(16);
        EXPECT_EQ(set->m_emitterPosition.x, 0) << frame;
        EXPECT_TRUE(set->m_emitting) << frame << ": the set emits at the start while it waits";
    }
    EXPECT_EQ(streak->startDelay, -6);
    Frame(16);
    EXPECT_EQ(streak->elapsed, 16);
    // 0.032 of the way is 10.24 by 5.12, and the emitter position is in whole pixels, hence 10 and
    // 5.
    EXPECT_EQ(set->m_emitterPosition.x, 10) << "16 ms of 500: 320 x 0.032";
    EXPECT_EQ(set->m_emitterPosition.y, 5);
    EXPECT_EQ(set->m_sourcePosition.x, 10);
    // Its emission (750 ms) runs out as it reaches the end.
    for (int frame = 18; set->m_emitting && frame < 100; ++frame)
        Frame(16);
    // One frame moves the emitter by 10.24 and 5.12 pixels, so tolerances of 11 and 6 allow the
    // emission to end one frame short of the target.
    EXPECT_NEAR(set->m_emitterPosition.x, 320, 11);
    EXPECT_NEAR(set->m_emitterPosition.y, 160, 6);
}

TEST_F(ParticleManager, ADelayThatReachesZeroExactlyStartsInThatFrame)
{
    m_manager->AddStreak(Vec2(0, 0), Vec2(100, 0), kSpark, 32, 100);
    GameParticleManager::StreakParticleEffect* streak = m_manager->GetStreaks()[0];
    Frame(16);
    EXPECT_EQ(streak->startDelay, 16);
    // Uses up the delay exactly, 32 - 16 - 16 = 0, and still leaves elapsed at 0. The third frame
    // is the first to add time: 16 of 100 ms over 100 pixels puts the emitter at x = 16.
    Frame(16);
    EXPECT_EQ(streak->startDelay, 0);
    EXPECT_EQ(streak->elapsed, 0);
    Frame(16);
    EXPECT_EQ(streak->elapsed, 16);
    EXPECT_EQ(streak->set->m_emitterPosition.x, 16);
}

TEST_F(ParticleManager, ShiftRowsMovesOnlyCellFollowingStreaks)
{
    m_manager->AddStreak(Vec2(0, 0), Vec2(100, 100), kSpark, 0, 400);
    m_manager->AddCellStreak(Cell(1, 2), Cell(5, 8), kSpark, 0, 400);
    GameParticleManager::StreakParticleEffect* plain = m_manager->GetStreaks()[0];
    GameParticleManager::StreakParticleEffect* cells = m_manager->GetStreaks()[1];
    EXPECT_EQ(std::string(cells->set->GetName().GetData()), "PackBurstTrail");
    // Row 2 at 50 pixels a row: the cell is turned into a position when the streak is added,
    // before a frame has run.
    EXPECT_EQ(cells->set->m_sourcePosition.y, 100);
    m_manager->ShiftRows(+1);
    EXPECT_EQ(cells->startCell, Cell(1, 3));
    EXPECT_EQ(cells->endCell, Cell(5, 9));
    EXPECT_EQ(plain->startCell, Cell(0, 0));
    EXPECT_EQ(plain->end, Vec2(100, 100));
    // The positions are asked again: at t = 0 the emitter sits on the shifted start cell.
    Frame(0);
    EXPECT_EQ(cells->set->m_emitterPosition.y, 150);
}

TEST_F(ParticleManager, SmokeHangsOnAHolderThatStaysAfterTheSetHasGone)
{
    m_manager->AddSmoke(Vec2(40, 50), kSpark, 2.0f);
    // This plain pointer is not used after the loop, when the manager has let the set go. The
    // holder still can be, because it remains a child of the layer.
    ParticleEffectSet* set = m_manager->GetEffects()[0];
    Engine::Node* holder = set->GetParent();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->GetParent(), m_manager->GetLayer());
    EXPECT_EQ(std::string(set->GetName().GetData()), "Smoke");
    for (int frame = 0; frame < 400 && m_manager->GetEffects().GetCount() > 0; ++frame)
        Frame(16);
    EXPECT_EQ(m_manager->GetEffects().GetCount(), 0u);
    EXPECT_EQ(holder->GetChildCount(), 0u);
    EXPECT_EQ(m_manager->GetLayer()->GetChildCount(), 1u);
}

TEST_F(ParticleManager, FireworksGoOnTheLayerOrTheirNodeAndLeaveWhenDone)
{
    Engine::SharedPtr<Engine::Node> other(new Engine::Node());
    m_manager->AddFirework(nullptr, Vec2(10, 10), kSpark, 6, 200, 0, 20.0f, 1.0f);
    m_manager->AddFirework(other.Get(), Vec2(10, 10), kSpark, 6, 200, 0, 20.0f, 1.0f);
    auto* first = static_cast<FireworkEffect*>(m_manager->GetGameEffects()[0]);
    auto* second = static_cast<FireworkEffect*>(m_manager->GetGameEffects()[1]);
    EXPECT_EQ(first->GetNode()->GetParent(), m_manager->GetLayer());
    EXPECT_EQ(second->GetNode()->GetParent(), other.Get());
    m_manager->AddFireworkBurst(Vec2(0, 0), kSpark, 1.0f);
    ASSERT_EQ(m_manager->GetGameEffects().GetCount(), 5u);
    // The burst adds three fireworks behind the two already listed, so they are found at indexes 2
    // to 4.
    const int32_t sparks[] = {8, 10, 12};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<FireworkEffect*>(m_manager->GetGameEffects()[uint32_t(2 + i)])->GetSparkCount(),
                  sparks[i]);
    for (int frame = 0; frame < 400 && m_manager->GetGameEffects().GetCount() > 0; ++frame) {
        // This node is not under m_root, so the scene step inside Frame does not reach it and it
        // needs one of its own.
        StepFrame(16, *other);
        Frame(16);
    }
    EXPECT_EQ(m_manager->GetGameEffects().GetCount(), 0u);
    EXPECT_EQ(other->GetChildCount(), 0u);
}

TEST_F(ParticleManager, ATrailStopsEmittingWhenItsShotStopsAndStaysUntilItsParticlesAreGone)
{
    Engine::SharedPtr<Engine::Node> shot(new Engine::Node());
    // Gives the shot a child before the trail arrives, so the check below shows that the trail's
    // set is put in front of existing children.
    shot->AddChild(new Engine::Node());
    m_root->AddChild(shot.Get());
    ShotTrail trail(Vec2(100, 400), kSpark, shot.Get(), ParticleEffectLibrary::eTrailFireball);
    EXPECT_EQ(shot->GetFirstChild(), trail.GetSet()) << "drawn beneath the shot";
    for (int frame = 0; frame < 10; ++frame) {
        // A new position before each Update keeps the trail emitting. The last pass, frame 9, ends
        // at x = 100 + 90 = 190.
        trail.SetPosition(Vec2(100.0f + 10.0f * float(frame), 400.0f - 20.0f * float(frame)));
        trail.Update();
        StepFrame(16, *m_root);
    }
    EXPECT_EQ(trail.GetSet()->m_emitterPosition.x, 190);
    // Particles must be left at this point, or the waiting loop below would end at once without
    // testing IsActive.
    ASSERT_GT(trail.GetSet()->GetCount(), 0);
    EXPECT_TRUE(trail.GetSet()->m_emitting);
    // The first Update without a new position since the one before it; this is what ends the
    // emission.
    trail.Update();
    EXPECT_FALSE(trail.GetSet()->m_emitting);
    EXPECT_EQ(trail.GetSet()->m_emitTimeLeft, -1);
    int frames = 0;
    while (trail.GetSet()->GetCount() > 0 && frames < 500) {
        EXPECT_TRUE(trail.IsActive());
        StepFrame(16, *m_root);
        trail.Update();
        ++frames;
    }
    EXPECT_FALSE(trail.IsActive());
}

} // namespace
} // namespace Kelvane::Fizzgrove
