// One frame of a level while a full board's bubbles fall: 120 bubbles dropped from
// a 12 x 10 board through the five buckets of a clear-the-top level, stepping the
// level's physics by 16 ms and then updating every falling bubble (position, view,
// timers, bucket scoring). Each round is one frame; every 120 frames the drop starts
// again, untimed. The budget is 0.5 ms a frame. The reference steps the same bodies
// (circles of the same size and density, the walls, the bucket blocks) in a bare
// b2World with the same step.
#include "benchmarks/QuickRun.h"
#include "assets/tests/BundleApplication.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Scenegraph/Node.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/game/BucketRow.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/actors/ActorBucket.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/actors/FallingBubbleSpawner.h"
#include "source/game/actors/PlayAreaWalls.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Engine::Vec2;

constexpr double kBudgetMs = 0.5;
constexpr uint32_t kFrameMs = 16;
constexpr int32_t kColumns = 12;
constexpr int32_t kRows = 10;
// At 16 ms a frame, one drop covers 1.92 s of simulated time. Both benchmarks restart on this
// count, so their averages cover the same stretch of a fall.
constexpr int32_t kFramesPerDrop = 120;
constexpr float kRadius = 29.0f;

// The board's cell centres, odd rows shifted half a cell, each pushed a little sideways.
std::vector<std::pair<Vec2, Vec2>> BoardDrops()
{
    // Each pair holds a bubble's start position, then the point it is pushed away from, both in
    // pixels with y growing downwards.
    std::vector<std::pair<Vec2, Vec2>> drops;
    for (int32_t row = 0; row < kRows; ++row) {
        for (int32_t column = 0; column < kColumns; ++column) {
            // Row 1, column 2 gives x = 29 + 116 + 29 = 174 and y = 150. Rows 50 apart with a
            // half-cell shift leave neighbours about 57.8 apart, roughly one diameter.
            const Vec2 centre(kRadius + 2.0f * kRadius * float(column) + (row % 2 == 1 ? kRadius : 0.0f),
                              100.0f + 50.0f * float(row));
            // The push point lies 20 above the centre and 10 left, 0 or 10 right of it as the
            // column cycles through three, so column 0 is pushed down and to the right.
            drops.push_back({centre, centre + Vec2(float((column % 3) - 1) * 10.0f, -20.0f)});
        }
    }
    return drops;
}

// Adds up points over all drops of one benchmark call, so the total grows with the iteration count
// and is not a score per drop.
struct Scorer : IFallingBubbleCollidedCB {
    void OnHitBucket(ActorFallingBubble*, ActorBucket* _bucket) override { score += _bucket->GetModel()->GetPointValue(); }
    void OnHitPegDragon(ActorFallingBubble*, ActorPegDragon*) override {}
    void OnDestroyed(const Vec2&, const BubbleBase::BubbleType&, float, float) override { ++broken; }
    void OnCollected(ActorFallingBubble*) override {}
    void OnViewEvent(ActorFallingBubble*) override {}
    int64_t score = 0;
    int64_t broken = 0;
};

void ReportBudget(benchmark::State& _state, std::chrono::steady_clock::duration _total)
{
    const double milliseconds = std::chrono::duration<double, std::milli>(_total).count();
    // The mean frame time as a fraction of the budget: 0.1 ms a frame gives 0.2, and above 1 is
    // over budget. A run without iterations reports 0 instead of dividing by zero.
    _state.counters["budget_share"] =
        _state.iterations() == 0 ? 0.0 : milliseconds / double(_state.iterations()) / kBudgetMs;
}

void BM_FallingBubblesFrame(benchmark::State& _state)
{
    AudioKit::Tests::UseWaveOutput();
    if (Content::Testing::BundleAssets() == nullptr) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    Content::Testing::LoadBundlePack("Objective_ClearTop");
    // Declaration order matters: locals are destroyed in reverse, so the bubbles and the spawner
    // go before the scorer, layer and scene whose pointers were handed out.
    Engine::SharedPtr<Engine::Node> scene(new Engine::Node());
    GameSimulationLayer layer(false, nullptr);
    PlayAreaWalls walls(layer.GetPhysicsWorld(), kPhysicsScreenSize, 50.0f);
    BucketRow row(kPhysicsScreenSize, &layer, scene.Get(), scene.Get(), 0, 0);
    Scorer scorer;
    FallingBubbleSpawner spawner(nullptr, &scorer, &layer, scene.Get(), scene.Get());
    FallingBubbleActorsManager bubbles;
    const std::vector<std::pair<Vec2, Vec2>> drops = BoardDrops();
    const auto drop = [&] {
        bubbles.Clear();
        for (size_t i = 0; i < drops.size(); ++i) {
            FallingBubbleSpawnInfo info;
            // Types cycle from 1 to 8: index 7 gets 8 and index 8 gets 1 again.
            info.type = BubbleBase::BubbleType{1, int32_t(1 + i % 8), 0, 0};
            bubbles.Add(spawner.SpawnDropped(drops[i].first, drops[i].second, info, 0, Vec2(0.0f, 0.0f), 0.0f, 0.0f));
        }
    };
    int32_t frame = 0;
    std::chrono::steady_clock::duration total{};
    for (auto _ : _state) {
        // Frame 0 meets the condition too, so the first timed frame already has bubbles; later
        // drops come at 120, 240 and so on.
        if (frame++ % kFramesPerDrop == 0) {
            _state.PauseTiming();
            drop();
            _state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        // Physics goes first, so the bubbles are updated after the step of the same frame.
        layer.Update(kFrameMs);
        bubbles.Update(float(kFrameMs));
        total += std::chrono::steady_clock::now() - start;
    }
    bubbles.Clear();
    ReportBudget(_state, total);
    _state.counters["score"] = double(scorer.score);
}
BENCHMARK(BM_FallingBubblesFrame)->Unit(benchmark::kMicrosecond)->Repetitions(Runs(5))->ReportAggregatesOnly(true);

// The reference: the same bodies in a bare world, stepped as the level steps.
void BM_BareWorldFrame(benchmark::State& _state)
{
    const float scale = 1.0f / 32.0f;
    // Pixel (320, 520) becomes the origin, 32 pixels make a metre and y is flipped to point up:
    // (0, 1040) becomes (-10, -16.25).
    const auto metres = [&](const Vec2& _pixels) { return b2Vec2((_pixels.x - 320.0f) * scale, (520.0f - _pixels.y) * scale); };
    std::unique_ptr<b2World> world;
    const std::vector<std::pair<Vec2, Vec2>> drops = BoardDrops();
    const auto build = [&] {
        // Replacing the world frees the previous one with all its bodies, so no body pointer may
        // be kept across builds.
        world = std::make_unique<b2World>(b2Vec2(0.0f, -16.0f));
        b2BodyDef ground;
        // A default body definition is static, so the walls and blocks need no density.
        b2Body* statics = world->CreateBody(&ground);
        b2EdgeShape edge;
        edge.SetTwoSided(metres(Vec2(0.0f, -200.0f)), metres(Vec2(0.0f, 1040.0f)));
        // The fixture clones the shape, which lets the same edge be reset for the second wall.
        statics->CreateFixture(&edge, 0.0f);
        edge.SetTwoSided(metres(Vec2(640.0f, -200.0f)), metres(Vec2(640.0f, 1040.0f)));
        statics->CreateFixture(&edge, 0.0f);
        // The five bucket blocks of a clear-the-top row: 140, 130, 100, 130, 140 wide.
        const float widths[5] = {140.0f, 130.0f, 100.0f, 130.0f, 140.0f};
        const float heights[5] = {105.0f, 100.0f, 95.0f, 100.0f, 105.0f};
        float left = 0.0f;
        for (int32_t i = 0; i < 5; ++i) {
            b2PolygonShape block;
            // Blocks stand on y = 1030 and their widths add up to 640, filling the space between
            // the walls. The first is centred at pixel (70, 977.5).
            const b2Vec2 centre = metres(Vec2(left + widths[i] / 2.0f, 1030.0f - heights[i] / 2.0f));
            // SetAsBox takes half extents, hence the division by two before scaling.
            block.SetAsBox(widths[i] / 2.0f * scale, heights[i] / 2.0f * scale, centre, 0.0f);
            statics->CreateFixture(&block, 0.0f)->SetRestitution(0.75f);
            left += widths[i];
        }
        for (const auto& [position, source] : drops) {
            b2BodyDef definition;
            definition.type = b2_dynamicBody;
            definition.position = metres(position);
            definition.angularDamping = 1.0f;
            b2Body* body = world->CreateBody(&definition);
            b2CircleShape circle;
            circle.m_radius = kRadius * scale;
            b2FixtureDef fixture;
            fixture.shape = &circle;
            fixture.density = 5.0f;
            fixture.friction = 1.0f;
            fixture.restitution = 0.5f;
            body->CreateFixture(&fixture);
            // Pointing from the source to the bubble, then normalized, so the distance between
            // them does not affect the strength of the push.
            b2Vec2 push = definition.position - metres(source);
            push.Normalize();
            // The fixture must exist by now, as its density gives the body its mass. Applied at
            // the centre, the impulse adds no spin.
            body->ApplyLinearImpulse(50.0f * push, body->GetPosition(), true);
        }
    };
    int32_t frame = 0;
    for (auto _ : _state) {
        if (frame++ % kFramesPerDrop == 0) {
            _state.PauseTiming();
            build();
            _state.ResumeTiming();
        }
        // Step takes seconds, so 16 ms becomes 0.016, with 4 velocity and 2 position iterations.
        world->Step(float(kFrameMs) / 1000.0f, 4, 2);
    }
    benchmark::DoNotOptimize(world.get());
}
BENCHMARK(BM_BareWorldFrame)->Unit(benchmark::kMicrosecond)->Repetitions(Runs(5))->ReportAggregatesOnly(true);

} // namespace
