/*
 * Drives the shake and the two delayed board effects by hand with fixed time steps, so that each
 * state can be worked out in advance. The board effects share one contract: Update returns true
 * while the effect still has something to do, and their node joins the parent only once the delay
 * has run out.
 */
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "engine/Timeline/FlashPlayer.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "source/game/PuzzleBoardAnimationEffect.h"
#include "source/game/PuzzleBoardParticleEffect.h"
#include "source/game/ShakeNode.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

TEST(ShakeNode, OneCycleGoesOutBackOutTheOtherWayAndBackAndStopsAtRest)
{
    Engine::SharedPtr<Engine::Node> target(new Engine::Node());
    target->SetPosition(Engine::Vec3(100.0f, 50.0f, 0.0f));
    ShakeNode shake(target.Get());
    shake.Start(1, 1000, false, Engine::Vec3(10.0f, 0.0f, 0.0f));
    // The steps add up to one 1000 ms cycle with a reach of 10 around x 100. Each quarter lasts
    // 250 ms and moves linearly, so 125 ms gives 105, 250 gives 110, 500 is back at 100, 750 gives
    // 90 and 1000 is at rest again.
    const struct {
        uint32_t step;
        float x;
    } steps[] = {{125, 105.0f}, {125, 110.0f}, {250, 100.0f}, {250, 90.0f}, {125, 95.0f}, {125, 100.0f}};
    uint32_t at = 0;
    for (const auto& s : steps) {
        shake.Update(s.step);
        at += s.step;
        EXPECT_NEAR(target->GetTransform()->GetPosition().x, s.x, 1e-4f) << at << " ms";
        EXPECT_FLOAT_EQ(target->GetTransform()->GetPosition().y, 50.0f);
    }
    EXPECT_FALSE(shake.IsActive());
    // Restart reuses the values given to Start, so 125 ms into the new run the target is at 105
    // again.
    shake.Restart(false);
    shake.Update(125);
    EXPECT_NEAR(target->GetTransform()->GetPosition().x, 105.0f, 1e-4f);
}

TEST(ShakeNode, DeletingItPutsTheTargetBackAtRest)
{
    Engine::SharedPtr<Engine::Node> target(new Engine::Node());
    target->SetPosition(Engine::Vec3(7.0f, 8.0f, 0.0f));
    {
        ShakeNode shake(target.Get());
        shake.Start(3, 400, true, Engine::Vec3(0.0f, 6.0f, 0.0f));
        shake.Update(90);
        // The target must have left its rest position first, or the check after the scope would
        // pass without the destructor doing anything.
        EXPECT_NE(target->GetTransform()->GetPosition().y, 8.0f);
    }
    EXPECT_FLOAT_EQ(target->GetTransform()->GetPosition().y, 8.0f);
}

TEST(BoardAnimationEffect, JoinsItsParentWhenTheDelayRunsOutAndEndsWithoutAnAnimation)
{
    // joinsAt is the index of the frame whose running total reaches the delay. Frames of 40 make
    // 40, 80 and 120, so a delay of 100 ends at index 2; 99 + 1 reaches it exactly at index 1; a
    // delay of 0 ends even on a frame of 0 ms.
    const struct {
        uint32_t delay;
        std::vector<uint32_t> frames;
        size_t joinsAt;
    } cases[] = {{0, {0}, 0}, {100, {40, 40, 40}, 2}, {100, {99, 1}, 1}};
    for (const auto& c : cases) {
        Engine::SharedPtr<Engine::Node> parent(new Engine::Node());
        // A node without timeline data, as a missing animation gives.
        auto* node = new Engine::FlashPlayerNode(Engine::kFlashOnce, nullptr);
        PuzzleBoardAnimationEffect effect({2, 3}, c.delay, parent.Get(), node);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const bool alive = effect.Update(c.frames[i]);
            EXPECT_EQ(node->GetParent() != nullptr, i >= c.joinsAt) << c.delay << " frame " << i;
            // Waiting it stays; started without an animation it would never finish, so it ends.
            EXPECT_EQ(alive, i < c.joinsAt) << c.delay << " frame " << i;
        }
    }
}

TEST(BoardParticleEffect, EmitsAfterItsDelayAndEndsWhenItsLastParticleDies)
{
    // Two particles a 20 ms frame, each living 100 ms.
    Engine::ParticleEffectDesc desc;
    // The cap is not reached: 100 ms of emission is five frames of two particles, 10 in all.
    desc.maxNumParticles = 20;
    desc.spawnRate = 0.1f;
    desc.lifetime = 100.0f;
    desc.lifetimeConsumptionRate = 1.0f;
    auto* set = new Engine::ParticleEffectSet("Smoke", {0, 0}, desc, 0, false, Engine::Vec2(0.0f, -1.0f), 1.0f);
    Engine::SharedPtr<Engine::Node> parent(new Engine::Node());
    PuzzleBoardParticleEffect effect({2, 3}, 40, parent.Get(), set, 100);
    // Silent until it starts.
    EXPECT_FALSE(set->m_emitting);
    EXPECT_TRUE(effect.Update(20));
    EXPECT_EQ(parent->GetChildCount(), 0u);
    // The second 20 ms completes the 40 ms delay. The starting frame takes nothing from the
    // emission time, which still stands at the full 100 below.
    EXPECT_TRUE(effect.Update(20));
    ASSERT_EQ(parent->GetChildCount(), 1u);
    EXPECT_TRUE(set->m_emitting);
    EXPECT_EQ(set->m_emitTimeLeft, 100);

    // The scene moves the particles, then the view updates the effect.
    bool outlivedEmission = false;
    int frames = 0;
    bool alive = true;
    // The limit of 100 frames turns an effect that never ends into a failed check instead of a
    // hang.
    while (alive && frames++ < 100) {
        set->Update(20, set->m_emitterPosition);
        alive = effect.Update(20);
        // Remembers whether the effect was still alive in some frame after emission had stopped,
        // which shows that it waits for its particles and not just for the emission time.
        outlivedEmission = outlivedEmission || (alive && !set->m_emitting);
    }
    EXPECT_FALSE(alive);
    EXPECT_TRUE(outlivedEmission);
    EXPECT_EQ(set->GetCount(), 0);
}

} // namespace
} // namespace Kelvane::Fizzgrove
