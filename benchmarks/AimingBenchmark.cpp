// One frame of aiming against its budget: the launcher's update with a held
// point aim, then the aim path predicted through the level's physics world
// (three rays a stretch, the long-aim budget of 10 reflections and 10000
// pixels) over a full 11 x 22 board of colliders. The aim bounces off both
// walls before it reaches the board. The median over the repetitions is the
// figure to hold against 0.25 ms, a sixth of the 1.5 ms frame budget
// (budget_share = frame / 0.25 ms); ratio compares it with a plain swept-circle
// search over every bubble and both walls, without Box2D, along the same path.
#include "benchmarks/QuickRun.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/actors/PlayAreaWalls.h"
#include "source/game/base/AimPath.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/base/Cannon.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/base/ICannonViewCB.h"
#include "source/game/tests/BoardTesting.h"
#include "source/game/tests/FlatBoard.h"
#include "source/map/ProgressLogic.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace Kelvane::Fizzgrove;
using Clock = std::chrono::steady_clock;
using Kelvane::Engine::Vec2;
using Testing::BubbleType;
using Testing::Cell;

constexpr double kBudgetMs = 0.25;
constexpr int kRepetitions = 15;
constexpr short kRows = 22;
constexpr int32_t kLongAimBounces = 10;
constexpr float kLongAimLength = 10000.0f;
const Vec2 kLauncher(320.0f, 900.0f);
// The touch that holds the aim: far right and just above the launcher.
const Vec2 kTouch(820.0f, 859.0f);
// The board's lowest row ends 250 pixels above the launcher; the rows above the screen still collide.
const Vec2 kBoardOrigin(-57.0f, 650.0f - 21.5f * 50.0f);
// The launcher pulled all the way: the shot's narrowest core.
constexpr float kFullPull = 1.0f;
constexpr float kBubbleRadius = 29.0f;
// The wall sweep's radius: the ray cast's inner radius.
constexpr float kWallRadius = 16.0f;

// The nearest distance along a ray at which a circle of radius _r touches a
// circle of radius _r centred at _centre; -1 when it never does.
float SweepCircle(const Vec2& _origin, const Vec2& _direction, const Vec2& _centre, float _r)
{
    const Vec2 m = _origin - _centre;
    const float b = m.x * _direction.x + m.y * _direction.y;
    const float c = m.x * m.x + m.y * m.y - 4.0f * _r * _r;
    const float discriminant = b * b - c;
    if (discriminant < 0.0f)
        return -1.0f;
    const float t = -b - std::sqrt(discriminant);
    return t > 0.0f ? t : -1.0f;
}

// The same path searched plainly: every bubble and both walls for each stretch.
int PlainPath(const std::vector<Vec2>& _bubbles, Vec2 _origin, Vec2 _direction, float _length, int32_t _bounces)
{
    int stretches = 0;
    int32_t bounces = 0;
    while (_length > 0.0f && stretches < 64) {
        ++stretches;
        float nearest = _length;
        bool wall = false;
        for (const Vec2& centre : _bubbles) {
            const float t = SweepCircle(_origin, _direction, centre, kBubbleRadius);
            if (t >= 0.0f && t < nearest) {
                nearest = t;
                wall = false;
            }
        }
        const float wallX = _direction.x < 0.0f ? kWallRadius : 640.0f - kWallRadius;
        if (_direction.x != 0.0f) {
            const float t = (wallX - _origin.x) / _direction.x;
            if (t > 0.0f && t < nearest) {
                nearest = t;
                wall = true;
            }
        }
        if (!wall)
            return stretches;
        _origin = _origin + _direction * nearest;
        _direction.x = -_direction.x;
        _length -= nearest;
        if (++bounces >= _bounces)
            _length = std::min(_length, AimPath::kCutLength);
    }
    return stretches;
}

void BM_AimingFrame(benchmark::State& _state)
{
    Testing::WindowlessApplication app;
    Kelvane::Engine::Testing::TempFolders folders;
    ProgressLogic::GetInstance().GetPlayer()->use_crossbow_controls = false;

    GameSimulationLayer layer(false, nullptr);
    PlayAreaWalls walls(layer.GetPhysicsWorld(), kPhysicsScreenSize, 150.0f);
    Testing::RecordingBoardOwner owner;
    PuzzleBoardManager board(&layer, &owner, nullptr, nullptr, {13, kRows}, 58, kBoardOrigin, 0, 0, Cell(6, 5),
                             nullptr, nullptr, nullptr);
    std::vector<Vec2> centres;
    for (short row = 0; row < kRows; ++row) {
        for (short column = 1; column <= 11; ++column) {
            board.GetModel().AddLevelBubble(0, {column, row}, BubbleType{1, 1 + (column + row) % 6, 0});
            centres.push_back(board.GetGeometry().GridToWorld({column, row}, true));
        }
    }
    board.GetModel().SetForecasting(false);
    // As the level's loading ends: every bubble shown, its collider on.
    board.OnBoardChanged(false);

    Testing::FlatBoard level(kBoardOrigin);
    Cannon cannon(&level, kLauncher);
    cannon.OnTouchBegin(kTouch);
    for (int frame = 0; frame < 20; ++frame)
        cannon.Update(16);

    AimPath path;
    double frameSeconds = 0.0;
    double referenceSeconds = 0.0;
    for (auto _ : _state) {
        const Clock::time_point start = Clock::now();
        cannon.Update(16);
        path.Build(*layer.GetPhysicsWorld(), level, cannon.GetPosition(), cannon.GetAimDirection(), 1, kLongAimLength,
                   kLongAimBounces, kFullPull);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        _state.SetIterationTime(seconds);
        frameSeconds += seconds;

        const Clock::time_point referenceStart = Clock::now();
        const int stretches = PlainPath(centres, cannon.GetPosition(), cannon.GetAimDirection(), kLongAimLength,
                                        kLongAimBounces);
        referenceSeconds += std::chrono::duration<double>(Clock::now() - referenceStart).count();
        benchmark::DoNotOptimize(stretches);

        // The aim must reach the board after bouncing off both walls.
        if (path.segments.size() < 3 || !path.lastRayHit)
            std::abort();
    }
    const double averageMs = frameSeconds * 1000.0 / double(_state.iterations());
    _state.counters["budget_share"] = averageMs / kBudgetMs;
    _state.counters["ratio"] = frameSeconds / referenceSeconds;
    _state.counters["stretches"] = double(path.segments.size());
    ProgressLogic::GetInstance().ResetPlayer();
}
BENCHMARK(BM_AimingFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

} // namespace
