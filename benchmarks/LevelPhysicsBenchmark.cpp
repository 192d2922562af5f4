// One level frame of physics: a full board of 242 colliders (11 x 22 cells)
// and 100 falling bubbles with their actors, dropping past the board onto a
// floor, stepped 16 ms through the level's simulation layer (fixed slices and
// the actors' contact dispatch) beside the same bodies stepped with
// b2World::Step directly. Each iteration times one frame of both; the reported
// time is the layer's, and the counters give the direct step's time and the
// ratio layer / direct. The scene is rebuilt, untimed, every 120 frames.
// A second benchmark converts every board cell to pixels and back on a turned
// board and counts the allocations it makes.
#include "benchmarks/QuickRun.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/base/Actor.h"
#include "source/game/base/ActorSimulation.h"
#include "source/game/actors/PlayAreaWalls.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

std::atomic<uint64_t> s_allocations{0};

} // namespace

void* operator new(size_t _size)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(_size ? _size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* _memory) noexcept
{
    std::free(_memory);
}

void operator delete(void* _memory, size_t) noexcept
{
    std::free(_memory);
}

namespace {

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::Vec2;
using Clock = std::chrono::steady_clock;

constexpr int kColumns = 11;
constexpr int kRows = 22;
constexpr int kFalling = 100;
constexpr int kFramesPerScene = 120;
constexpr int32_t kCellWidth = 58;

// An actor with the default handlers, as board bubbles and walls have.
class QuietActor : public Actor<IActorModel, IActorView, ActorSimulation> {
public:
    void Update(float) override {}
    void Collide(ICollideVisitor& _visitor) override { _visitor.OnCollide(static_cast<IActor*>(this)); }
    bool ShouldCollide(ICollideVisitor& _visitor, int32_t _reserved, uint16_t _categoryBits, const b2Vec2* _point,
                       const b2Vec2* _normal) override
    {
        return _visitor.ShouldCollide(static_cast<IActor*>(this), _reserved, _categoryBits, _point, _normal);
    }
};

// The board scrolled up so that its lowest rows show, as in play.
BoardGeometry MakeBoard()
{
    return BoardGeometry(kCellWidth, false, Vec2(1.0f, -640.0f));
}

// A level's bodies in one simulation layer.
struct Scene {
    GameSimulationLayer layer{false, nullptr};
    PlayAreaWalls walls{layer.GetPhysicsWorld(), kPhysicsScreenSize, 40.0f};
    std::vector<std::unique_ptr<QuietActor>> actors;

    Scene()
    {
        PhysicsWorld& world = *layer.GetPhysicsWorld();
        const BoardGeometry board = MakeBoard();
        for (short row = 0; row < kRows; ++row)
            for (short column = 0; column < kColumns; ++column) {
                ColliderFixture* fixtures = nullptr;
                int32_t count = 0;
                layer.CreateCircleCollider(actors.emplace_back(new QuietActor).get(),
                                           board.GridToWorld({column, row}, true), PhysicsWorld::kCategoryBoardBubble,
                                           0, &fixtures, &count);
            }
        // A floor to pile up on.
        world.CreateBucketFloor(actors.emplace_back(new QuietActor).get(), Vec2(320.0f, 1000.0f),
                                {-320.0f, -20.0f, 320.0f, 20.0f}, 40.0f);
        for (int i = 0; i < kFalling; ++i) {
            const Vec2 at(40.0f + float(i % 10) * 62.0f, 520.0f + float(i / 10) * 45.0f);
            world.CreateFallingCircle(actors.emplace_back(new QuietActor).get(), at, at - Vec2(float(i % 3 - 1), 1.0f),
                                      0xFFFF, 29.0f, 0.0f, 1.0f);
        }
    }
};

template <typename F>
double Seconds(F&& _operation)
{
    const Clock::time_point start = Clock::now();
    _operation();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_LevelPhysicsFrame(benchmark::State& _state)
{
    std::unique_ptr<Scene> ours;
    std::unique_ptr<Scene> direct;
    int frame = kFramesPerScene;
    double oursTotal = 0.0;
    double directTotal = 0.0;
    for (auto _ : _state) {
        if (frame == kFramesPerScene) {
            _state.PauseTiming();
            ours = std::make_unique<Scene>();
            direct = std::make_unique<Scene>();
            // Box2D's own listener: no dispatch to actors.
            direct->layer.GetB2World()->SetContactListener(nullptr);
            frame = 0;
            _state.ResumeTiming();
        }
        // Turn about which goes first, so neither has the warmer caches.
        double layerTime = 0.0;
        double directTime = 0.0;
        auto stepOurs = [&] { layerTime = Seconds([&] { ours->layer.Update(PhysicsWorld::kStepMs); }); };
        auto stepDirect = [&] { directTime = Seconds([&] { direct->layer.GetB2World()->Step(0.016f, 4, 2); }); };
        if (frame % 2 == 0) {
            stepOurs();
            stepDirect();
        } else {
            stepDirect();
            stepOurs();
        }
        _state.SetIterationTime(layerTime);
        oursTotal += layerTime;
        directTotal += directTime;
        ++frame;
    }
    const double iterations = double(_state.iterations());
    _state.counters["direct_ms"] = directTotal * 1000.0 / iterations;
    _state.counters["ratio"] = oursTotal / directTotal;
    _state.counters["contacts"] = double(ours->layer.GetB2World()->GetContactCount());
}
BENCHMARK(BM_LevelPhysicsFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs(6000));

void BM_GeometryConversions(benchmark::State& _state)
{
    BoardGeometry board = MakeBoard();
    board.SetRotationCentreCell({5, 11});
    board.SetAngle(0.3f);
    board.SetScrollOffsetY(-12);
    uint64_t allocations = 0;
    int32_t misses = 0;
    for (auto _ : _state) {
        const uint64_t before = s_allocations.load(std::memory_order_relaxed);
        for (short row = 0; row < kRows; ++row)
            for (short column = 0; column < kColumns; ++column) {
                const PositionTemplate<short> cell(column, row);
                const Vec2 pixel = board.GridToWorld(cell, true);
                misses += board.WorldToGrid(pixel) != cell;
                benchmark::DoNotOptimize(board.UnrotateVector(pixel));
            }
        allocations += s_allocations.load(std::memory_order_relaxed) - before;
    }
    _state.counters["allocations"] = double(allocations);
    _state.counters["misses"] = double(misses);
    _state.SetItemsProcessed(_state.iterations() * kRows * kColumns);
}
BENCHMARK(BM_GeometryConversions);

} // namespace
