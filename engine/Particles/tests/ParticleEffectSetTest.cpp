/*
 * Drives particle sets with chosen time steps and compares counts, positions and timers with
 * values worked out by hand. Most tests call the two-argument Update directly, so no frame clock
 * is involved, and the last one runs a set inside a node tree. Each test starts from a fixed seed
 * and an empty shared vertex buffer.
 */
#include "engine/Particles/ParticleEffectSet.h"

#include "engine/Core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace Kelvane::Engine {
namespace {

// A definition whose particles live long and keep their speed.
ParticleEffectDesc Steady(int16_t _max)
{
    // Damping defaults to 0, which would stop every particle at its first move, so it is set to 1.
    // The consumption rate stays at 0, so particles do not age unless a test sets it.
    ParticleEffectDesc desc;
    desc.maxNumParticles = _max;
    desc.lifetime = 100000.0f;
    desc.speedDamping = 1.0f;
    desc.spawnSizeMin = desc.spawnSizeMax = 1.0f;
    return desc;
}

SharedPtr<ParticleEffectSet> MakeSet(const ParticleEffectDesc& _desc, ParticleEffectSet::Point16 _at = {0, 0})
{
    return SharedPtr<ParticleEffectSet>(new ParticleEffectSet("fx", _at, _desc, 0, false, Vec2(0, -1), 1.0f));
}

class ParticleSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeedRandom(1234);
        // The cursor is static and outlives a test; without the reset, quads built by earlier
        // tests would lower the draw counts expected here.
        ParticleEffectSet::ResetFramePositions();
    }
};

TEST_F(ParticleSets, EmptyDefinitionNeverSpawnsOrDraws)
{
    ParticleEffectDesc desc = Steady(0);
    // The rate alone would owe 10000 particles, so the maximum of 0 is what keeps the set empty.
    desc.spawnRate = 10.0f;
    auto set = MakeSet(desc);
    set->Update(1000, {0, 0});
    set->BuildVertices();
    EXPECT_EQ(set->GetCount(), 0);
    EXPECT_EQ(set->GetDrawCount(), 0);
}

TEST_F(ParticleSets, SourceEmissionOwesFractionsAndMovesParticlesByTheirSpeed)
{
    ParticleEffectDesc desc = Steady(200);
    desc.spawnRate = 0.05f;
    desc.spawnSpeedMin = desc.spawnSpeedMax = 0.1f;
    auto set = MakeSet(desc, {100, 200});
    set->Update(16, {0, 0});
    EXPECT_EQ(set->GetCount(), 0); // 0.8 owed
    // A second 0.8 makes 1.6 owed: one particle spawns and 0.6 stays.
    set->Update(16, {0, 0});
    ASSERT_EQ(set->GetCount(), 1);
    // Spawned at the source moving up at 0.1 per ms; it moves on from the next update.
    for (int frame = 0; frame < 98; ++frame)
        set->Update(16, {0, 0});
    // 100 updates of 16 ms at 0.05 owe 80 in all; the tolerance covers rounding in the running
    // sum.
    EXPECT_NEAR(set->GetCount(), 80, 1);
    const Particle& first = set->GetParticle(0);
    EXPECT_NEAR(first.position.x, 100.0f, 1e-3f);
    // The particle spawned in the second update, so 98 moves of 1.6 units take it from 200 up to
    // 43.2.
    EXPECT_NEAR(first.position.y, 200.0f - 98 * 16 * 0.1f, 1e-2f);

    // The same seed gives the same particles.
    SeedRandom(1234);
    // Created after the reseed, so both sets see the same draws from their first particle on.
    auto again = MakeSet(desc, {100, 200});
    for (int frame = 0; frame < 100; ++frame)
        again->Update(16, {0, 0});
    ASSERT_EQ(again->GetCount(), set->GetCount());
    for (int16_t i = 0; i < set->GetCount(); ++i)
        EXPECT_EQ(again->GetParticle(i), set->GetParticle(i));
}

TEST_F(ParticleSets, TrailSpreadsOwedParticlesBackToTheLastPoint)
{
    // The path cap is 0.6 * 10 = 6, so the 5 owed pass whole. The offset ranges are all 0, which
    // puts the particles exactly on the path and allows exact comparison.
    ParticleEffectDesc desc = Steady(10);
    desc.spawnTechnique = 2;
    desc.spawnPerUnitDistance = 0.05f;
    auto set = MakeSet(desc, {0, 0});
    set->Update(1, {100, 0}); // 1 ms x 100 units x 0.05 = 5 owed
    ASSERT_EQ(set->GetCount(), 5);
    for (int16_t i = 0; i < 5; ++i)
        EXPECT_EQ(set->GetParticle(i).position, Vec2(100.0f - 25.0f * i, 0.0f)) << i;
    EXPECT_EQ(set->m_sourcePosition.x, 100);
}

TEST_F(ParticleSets, ShortMoveKeepsTheEmissionStep)
{
    ParticleEffectDesc desc = Steady(10);
    desc.spawnTechnique = 1;
    desc.spawnRate = 100.0f; // one step per ms
    desc.minDistanceBeforeSpawning = 10.0f;
    desc.spawnPerUnitDistance = 1.0f;
    auto set = MakeSet(desc, {0, 0});
    // The 5 units are below the minimum of 10: the step is given back and the source stays at 0.
    set->Update(1, {5, 0});
    EXPECT_EQ(set->GetCount(), 0);
    EXPECT_EQ(set->m_sourcePosition.x, 0);
    // The kept step and this frame's step: two steps, the first spawns.
    desc.spawnRate = 0.0f;
    // At a rate of 0 this update adds no step, so only the one given back can let the set emit.
    // The set has its own copy of the definition, which is why m_desc is changed as well.
    set->m_desc.spawnRate = 0.0f;
    set->Update(1, {20, 0});
    EXPECT_GT(set->GetCount(), 0);
    EXPECT_EQ(set->m_sourcePosition.x, 20);
}

TEST_F(ParticleSets, RotationWrapsIntoAFullTurn)
{
    ParticleEffectDesc desc = Steady(1);
    desc.spawnRate = 1.0f;
    desc.rotationSpeedMin = desc.rotationSpeedMax = 0.5f;
    auto set = MakeSet(desc);
    set->Update(1, {0, 0});
    ASSERT_EQ(set->GetCount(), 1);
    const float start = set->GetParticle(0).rotation;
    set->m_emitting = false;
    set->Update(1000, {0, 0});
    // The turn is 1000 * 0.5 = 500 degrees: a start of 100 reaches 600 and wraps to 240.
    EXPECT_FLOAT_EQ(set->GetParticle(0).rotation, std::fmod(start + 500.0f, 360.0f));
}

TEST_F(ParticleSets, ForcedRemovalThinsACrowdedSet)
{
    ParticleEffectDesc desc = Steady(80);
    desc.spawnRate = 50.0f;
    desc.forceRemoveTriggerFraction = 0.5f;
    desc.forceRemoveCleanupFraction = 0.2f;
    auto set = MakeSet(desc);
    set->Update(1, {0, 0});
    ASSERT_EQ(set->GetCount(), 50);
    // With emission off, the places freed by the cleanup stay free and can be counted.
    set->m_emitting = false;
    set->Update(1, {0, 0});
    // 50 is over the trigger of 0.5 * 80 = 40, so int(50 * 0.2) = 10 are removed.
    EXPECT_EQ(set->GetCount(), 40);
}

TEST_F(ParticleSets, EmitTimeRunsOutInTheNineteenthUpdate)
{
    auto set = MakeSet(Steady(10));
    set->m_emitTimeLeft = 300;
    int update = 0;
    while (set->m_emitting && update < 100) {
        set->Update(16, {0, 0});
        ++update;
    }
    // After 18 updates 300 - 288 = 12 ms are left; the next one goes to -4, which stops emission
    // and puts the timer back to -1.
    EXPECT_EQ(update, 19);
    EXPECT_EQ(set->m_emitTimeLeft, -1);
}

TEST_F(ParticleSets, FrameVertexBufferCapsTheLastSets)
{
    ParticleEffectDesc desc = Steady(200);
    desc.spawnRate = 1.0f;
    SharedPtr<ParticleEffectSet> sets[3] = {MakeSet(desc), MakeSet(desc), MakeSet(desc)};
    // Each full set takes 800 vertices, so the third finds 2048 - 1600 = 448, enough for 112
    // quads. A fourth set then gets none but still updates.
    const int32_t expected[3] = {200, 200, 112};
    for (int i = 0; i < 3; ++i) {
        sets[i]->Update(1000, {0, 0});
        ASSERT_EQ(sets[i]->GetCount(), 200);
        sets[i]->BuildVertices();
        EXPECT_EQ(sets[i]->GetDrawCount(), expected[i]);
    }
    auto late = MakeSet(desc);
    late->Update(1000, {0, 0});
    late->BuildVertices();
    EXPECT_EQ(late->GetDrawCount(), 0);
}

TEST_F(ParticleSets, HugeEmissionStaysInsideItsStorageAndTheFrameBuffer)
{
    ParticleEffectDesc desc = Steady(2000);
    desc.spawnRate = 1.0e9f;
    // The cap becomes 200000, far above the 2000 slots, so it is the check in Spawn that has to
    // hold the count.
    desc.maxSingleSpawnFraction = 100.0f;
    auto set = MakeSet(desc);
    for (int frame = 0; frame < 3; ++frame)
        set->Update(16, {0, 0});
    EXPECT_EQ(set->GetCount(), 2000);
    set->BuildVertices();
    EXPECT_EQ(set->GetDrawCount(), int32_t(ParticleEffectSet::kMaxFrameVertices / 4));
    // Corner 0 of the last drawn particle lies inside the shared buffer.
    const Vec2* last = set->GetPositions() + 4 * (set->GetDrawCount() - 1);
    EXPECT_TRUE(last->IsSet());
}

TEST_F(ParticleSets, NumbersPastTheIntRangeStopAtItsEnds)
{
    // 1e9 a ms owes 1.6e10 particles in a frame: as many as fit, not none.
    ParticleEffectDesc owed = Steady(10);
    owed.spawnRate = 1.0e9f;
    // This lifts the cap out of the way, so that the owed number itself goes past the int range.
    owed.maxSingleSpawnFraction = 1.0e30f;
    auto source = MakeSet(owed);
    source->Update(16, {0, 0});
    EXPECT_EQ(source->GetCount(), 10);

    // A beam whose particles sit 3e9 units along it: their anchors stop at the
    // int range's ends (caught by the undefined-behaviour sanitizer otherwise).
    ParticleEffectDesc far = Steady(4);
    far.spawnTechnique = 5;
    far.spawnRate = 100.0f;
    far.spawnPerUnitDistance = 1.0f;
    far.minDistanceFromSourceParal = far.maxDistanceFromSourceParal = 3.0e9f;
    auto beam = MakeSet(far, {0, 0});
    // 16 steps build up but one update uses just one. The 1600 particles owed are cut to 0.6 * 4 =
    // 2.4, so two spawn.
    beam->Update(16, {100, 0});
    EXPECT_GT(beam->GetCount(), 0);
}

TEST_F(ParticleSets, FinishedSetLeavesTheSceneWithItsLastParticle)
{
    // Lives of 50 to 100 ms at the tree's 16 ms frames.
    ParticleEffectDesc desc = Steady(5);
    desc.spawnRate = 1.0f;
    desc.lifetime = 100.0f;
    desc.lifetimeConsumptionRate = 1.0f;
    SharedPtr<Node> root(new Node());
    auto set = MakeSet(desc);
    set->m_removeWhenFinished = true;
    set->Update(16, {0, 0});
    ASSERT_EQ(set->GetCount(), 5);
    set->m_emitting = false;
    root->AddChild(set.Get());
    int updates = 0;
    while (root->GetChildCount() != 0 && updates < 100) {
        // Read before the update: the set must still have particles when the update that removes
        // it begins.
        const bool lastOnes = set->GetCount() != 0;
        root->UpdateTree();
        ++updates;
        if (root->GetChildCount() == 0)
            EXPECT_TRUE(lastOnes);
        else
            EXPECT_NE(set->GetCount(), 0);
    }
    // A life of 100 is down to 4 after six updates and ends in the seventh; the bound leaves one
    // to spare.
    EXPECT_LE(updates, 8);
}

} // namespace
} // namespace Kelvane::Engine
