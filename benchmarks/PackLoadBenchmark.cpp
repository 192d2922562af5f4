// A level's resource packs at asset scale 2, loaded through the asset manager (pictures
// uploaded to GL, timelines read) and unloaded, against the level-load budget: the
// packs may take 20 of its 50 ms. The reference reads the same files' bytes only.
// The packs: the level pack 15, the objective pack of objective 0, the background
// and a bird.
#include "engine/Graphics/TextureAssets.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/Timeline/FlashAnimationData.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace Kelvane::Engine;

constexpr double kBudgetMs = 20.0;
const char* const kLevelPacks[] = {"locale/EN/Level", "locale/EN/Objective_ClearTop", "locale/EN/Background_Jungle",
                                   "locale/EN/Bird_Quilla"};

bool OpenBundle()
{
    if (Testing::GetHeadlessView() == nullptr)
        return false;
    Platform::File::SetFolders(String(), String(), String(KELVANE_BUNDLE));
    AssetManager::ChooseAssetScale(640);
    return true;
}

void ReportBudget(benchmark::State& _state)
{
    _state.counters["ms_per_level"] =
        benchmark::Counter(double(_state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    _state.counters["budget_ms"] = kBudgetMs;
}

void BM_LoadAndUnloadLevelPacks(benchmark::State& _state)
{
    if (!OpenBundle()) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    AssetManager manager;
    RegisterTextureAssets(manager);
    RegisterTimelineAssets(manager);
    for (auto _ : _state) {
        for (const char* pack : kLevelPacks)
            manager.LoadPackfile(pack);
        glFinish();
        for (const char* pack : kLevelPacks)
            manager.UnloadAll(pack);
    }
    ReportBudget(_state);
}
BENCHMARK(BM_LoadAndUnloadLevelPacks)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReadLevelPackBytes(benchmark::State& _state)
{
    for (auto _ : _state) {
        size_t total = 0;
        for (const char* pack : kLevelPacks) {
            for (const char* suffix : {"_x2.pack", "_anims.pack"}) {
                std::ifstream in(std::string(KELVANE_BUNDLE) + pack + suffix, std::ios::binary);
                const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                total += bytes.size();
            }
        }
        benchmark::DoNotOptimize(total);
    }
    ReportBudget(_state);
}
BENCHMARK(BM_ReadLevelPackBytes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
