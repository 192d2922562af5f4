// Building the world at start-up against the level-load budget: "mapStreaming.json"
// of a generated map of 160 areas (two tiles of eight levels and four decorations
// each) read through the file layer into the stream model, and the world data
// model built from it with its level information. The reference is parsing the
// same JSON text alone; budget_share = build / 50 ms, the level-load budget.
#include "engine/IO/FileUtils.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldDataModel.h"

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::Testing::TempFolders;
using Clock = std::chrono::steady_clock;

constexpr int kAreas = 160;
constexpr int kTilesPerArea = 2;
constexpr int kLevelsPerTile = 8;
constexpr double kBudgetMs = 50.0;

std::string Numbers(int _first, int _count, int _step)
{
    std::string text;
    for (int i = 0; i < _count; ++i)
        text += (i ? "," : "") + std::to_string(_first + i * _step);
    return text;
}

// The map and its level information, written once into a bundle folder.
class WorldFolder {
public:
    WorldFolder()
    {
        std::string tiles;
        int level = 1;
        for (int area = 1; area <= kAreas; ++area) {
            for (int t = 0; t < kTilesPerArea; ++t, level += kLevelsPerTile) {
                tiles += (tiles.empty() ? "" : ",") + std::string("{\"txt\": ") + std::to_string(area % 30)
                         + ", \"AId\": " + std::to_string(area) + ", \"Lvls\": {\"No\": ["
                         + Numbers(level, kLevelsPerTile, 1) + "], \"PX\": [" + Numbers(-300, kLevelsPerTile, 80)
                         + "], \"PY\": [" + Numbers(-200, kLevelsPerTile, 50) + "]}, \"Deco\": {\"SrcH\": ["
                         + Numbers(1000, 4, 1) + "], \"PX\": [" + Numbers(-300, 4, 200) + "], \"PY\": ["
                         + Numbers(0, 4, 10) + "], \"SX\": [1, 1, 1, 1], \"SY\": [1, 1, 1, 1]}}";
            }
        }
        text = "{\"bufferWindow\": 4, \"mapTiles\": [" + tiles + "]}";
        TempFolders::Put(m_folders.Bundle() / "mapStreaming.json", text);
        const int levels = level - 1;
        TempFolders::Put(m_folders.Bundle() / WorldDataModel::GetLevelsFolder(kMainMapId) / "levelInfo.dat",
                         "{\"levelNums\": [" + Numbers(1, levels, 1) + "], \"gameObjectives\": ["
                             + Numbers(0, levels, 0) + "]}");
    }

    std::string text;

private:
    TempFolders m_folders;
};

WorldFolder& Folder()
{
    static WorldFolder s_folder;
    return s_folder;
}

void BM_WorldBuild(benchmark::State& _state)
{
    Folder();
    double total = 0.0;
    for (auto _ : _state) {
        const Clock::time_point start = Clock::now();
        MapStreamModel stream;
        stream.Load("mapStreaming.json");
        WorldDataModel world;
        world.BuildFromStreamModel(stream);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (world.GetMap(kMainMapId)->GetNumAreas() != uint32_t(kAreas))
            std::abort();
        _state.SetIterationTime(seconds);
        total += seconds;
    }
    _state.counters["budget_share"] = total * 1000.0 / double(_state.iterations()) / kBudgetMs;
}
BENCHMARK(BM_WorldBuild)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MapJsonParseOnly(benchmark::State& _state)
{
    const std::string& text = Folder().text;
    for (auto _ : _state) {
        Json::Value root;
        std::string error;
        if (!Kelvane::Engine::FileUtils::ParseJson(text.data(), text.size(), false, root, error))
            std::abort();
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_MapJsonParseOnly)->Unit(benchmark::kMillisecond);

} // namespace
