// Loading a level against its budget: the level file of a full 22-row board
// read into its record, then the level's physics layer and the pool of 200
// board-bubble actors built with their views and colliders. Each iteration
// times the whole load (teardown untimed); the median over the repetitions is
// the figure to hold against 10 ms, a fifth of the 50 ms level-load budget
// (budget_share = load / 10 ms). The two parts are also timed on their own.
#include "benchmarks/QuickRun.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/LevelData.h"
#include "source/game/actors/PackBubblePool.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace Kelvane::Fizzgrove;
using Clock = std::chrono::steady_clock;

constexpr const char* kLevelPath = "world/bench/levels/level_0001.itx";
constexpr double kBudgetMs = 10.0;
constexpr int kRepetitions = 15;

// A level with every key and 22 full rows, written once into a bundle folder.
class LevelFolder {
public:
    LevelFolder()
    {
        std::string rows;
        for (int row = 0; row < 22; ++row) {
            std::string cells;
            for (int column = 0; column < 11; ++column)
                cells += (column ? "," : "") + std::to_string(1 + (row * 11 + column) % 8);
            rows += (row ? ", \"" : "\"") + cells + "\"";
        }
        Kelvane::Engine::Testing::TempFolders::Put(m_folders.Bundle() / kLevelPath, R"({"version": 1,
            "numShots": 30, "bronzeScore": 1000, "silverScore": 2000, "goldScore": 3000, "puzzleHeight": 12,
            "featherScoreKarro": 3500, "background": 5, "gameObjective": 0, "collectionTarget": 1,
            "packColours": ["blue", "green", "dud", "yellow", "aqua", "pink", "purple", "orange"],
            "packColourPool": ["blue", "green", "dud", "yellow", "aqua", "pink", "purple", "orange"],
            "movingRocks": [{"x": 2, "y": 3}, {"x": 8, "y": 5}], "jellies": [{"x": 4, "y": 1}],
            "bubbles": [)" + rows + "]}");
    }

private:
    Kelvane::Engine::Testing::TempFolders m_folders;
};

LevelFolder& Folder()
{
    static LevelFolder s_folder;
    return s_folder;
}

void LoadLevelFile()
{
    LevelData level;
    if (!level.Load(1, kLevelPath) || level.rows != 22)
        std::abort();
    benchmark::DoNotOptimize(level.cells.data());
}

void BM_LevelLoad(benchmark::State& _state)
{
    Folder();
    double total = 0.0;
    for (auto _ : _state) {
        const Clock::time_point start = Clock::now();
        LoadLevelFile();
        auto layer = std::make_unique<GameSimulationLayer>(false, nullptr);
        auto pool = std::make_unique<PackBubblePool>(layer.get(), false);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        _state.SetIterationTime(seconds);
        total += seconds;
        pool.reset();
        layer.reset();
    }
    const double averageMs = total * 1000.0 / double(_state.iterations());
    _state.counters["budget_share"] = averageMs / kBudgetMs;
}
BENCHMARK(BM_LevelLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

void BM_LevelFileLoad(benchmark::State& _state)
{
    Folder();
    for (auto _ : _state)
        LoadLevelFile();
}
BENCHMARK(BM_LevelFileLoad)->Unit(benchmark::kMillisecond);

// A new world each time, as each level has: without its steps a long-lived
// world's broad phase would keep every proxy move the pool makes.
void BM_BoardActorPool(benchmark::State& _state)
{
    for (auto _ : _state) {
        _state.PauseTiming();
        auto layer = std::make_unique<GameSimulationLayer>(false, nullptr);
        _state.ResumeTiming();
        auto pool = std::make_unique<PackBubblePool>(layer.get(), false);
        _state.PauseTiming();
        pool.reset();
        layer.reset();
        _state.ResumeTiming();
    }
}
BENCHMARK(BM_BoardActorPool)->Unit(benchmark::kMillisecond);

} // namespace
