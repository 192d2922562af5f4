// Setting up and tearing down the tallest authored level (level_0009, 24 rows) through
// the real Game over the built bundle at asset scale 2: layers, board, launcher,
// physics, actors, characters, buckets, sounds and the state machine, then the whole
// teardown. The packs are loaded beforehand (the pack-load benchmark measures them).
// The median of the repetitions is held against the 50 ms level-load budget
// (budget_share = set-up and teardown / 50 ms). The reference reads that level's file
// alone into its details, the part of the load that does not depend on the Game.
#include "benchmarks/LevelBundle.h"
#include "benchmarks/QuickRun.h"
#include "engine/Core/SharedPtr.h"
#include "source/game/Game.h"
#include "source/game/MapDescriptionLevelDetails.h"
#include "source/map/model/WorldDataModel.h"
#include "source/game/GameScreen.h"
#include "source/state/AppToggles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Clock = std::chrono::steady_clock;

constexpr double kBudgetMs = 50.0;
constexpr int kRepetitions = 9;
constexpr const char* kTallestLevel = "level_0009";
constexpr int32_t kLevelNumber = 9;

void BM_TallestLevelSetupAndTeardown(benchmark::State& _state)
{
    if (!OpenLevelBundle()) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    GetAppToggles().showSpineBirds = false;
    MapDescriptionLevelDetails details;
    if (!details.LoadLevel(kLevelNumber, "map_base", kTallestLevel)) {
        _state.SkipWithError("the level does not load");
        return;
    }
    MapDescriptionLevel level(1, kLevelNumber, nullptr);
    Engine::SharedPtr<GameScreen> screen(new GameScreen());
    screen->SetLevel(&level, details);
    const int16_t grid[2] = {13, int16_t(details.puzzleHeight + 4)};
    Clock::duration total{};
    for (auto _ : _state) {
        const auto start = Clock::now();
        auto game = std::make_unique<Game>(Content::Testing::BundleAssets(), grid,
                                           Engine::Vec2(GameScreen::kWidth, GameScreen::kHeight), &level, details,
                                           screen.Get());
        game->Setup();
        game.reset();
        const auto elapsed = Clock::now() - start;
        total += elapsed;
        _state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    const double averageMs = std::chrono::duration<double, std::milli>(total).count() / double(_state.iterations());
    _state.counters["budget_share"] = averageMs / kBudgetMs;
}
BENCHMARK(BM_TallestLevelSetupAndTeardown)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

// The reference: the same level file read into its details, nothing built.
void BM_TallestLevelFileAlone(benchmark::State& _state)
{
    if (!OpenLevelBundle()) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    for (auto _ : _state) {
        MapDescriptionLevelDetails details;
        benchmark::DoNotOptimize(details.LoadLevel(kLevelNumber, "map_base", kTallestLevel));
    }
}
BENCHMARK(BM_TallestLevelFileAlone)->Unit(benchmark::kMillisecond)->Repetitions(Runs(kRepetitions))->ReportAggregatesOnly(true);

} // namespace
