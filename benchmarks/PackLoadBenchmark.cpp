// A level's resource packs at asset scale 2, loaded through the asset manager (pictures
// uploaded to GL, timelines read) and unloaded, against the level-load budget: the
// packs may take 20 of its 50 ms. The reference reads the same files' bytes only, one
// read a file.
// The packs: the level pack 15, the objective pack of objective 0, the background
// and a bird.
#include "benchmarks/QuickRun.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "platform/host/GLView.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace Kelvane::Engine;

constexpr double kBudgetMs = 20.0;
const char* const kLevelPacks[] = {"locale/EN/Level", "locale/EN/Objective_ClearTop", "locale/EN/Background_Jungle",
                                   "locale/EN/Bird_Quilla"};

// An offscreen view over the built bundle, whose shaders it loads.
bool OpenBundle()
{
    static std::unique_ptr<Kelvane::Host::GLView> s_view = [] {
        Kelvane::Host::ViewConfig config;
        config.headless = true;
        config.width = 64;
        config.height = 64;
        std::string error;
        auto view = Kelvane::Host::GLView::Create(config, error);
        if (view != nullptr) {
            Platform::File::SetFolders(String(), String(), String(KELVANE_BUNDLE));
            Platform::SetGLView(view.get());
            Platform::InitialiseGraphics();
            AssetManager::ChooseAssetScale(640);
        }
        return view;
    }();
    return s_view != nullptr;
}

// The share of the budget one level's packs take: 1 is all of it.
void ReportBudget(benchmark::State& _state, std::chrono::steady_clock::duration _total)
{
    const double milliseconds = std::chrono::duration<double, std::milli>(_total).count();
    _state.counters["budget_share"] = _state.iterations() == 0 ? 0.0 : milliseconds / double(_state.iterations()) / kBudgetMs;
}

void BM_LoadAndUnloadLevelPacks(benchmark::State& _state)
{
    if (!OpenBundle()) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    AssetManager manager;
    std::chrono::steady_clock::duration total{};
    for (auto _ : _state) {
        const auto start = std::chrono::steady_clock::now();
        for (const char* pack : kLevelPacks)
            manager.LoadPackfile(pack);
        glFinish();
        for (const char* pack : kLevelPacks)
            manager.UnloadAll(pack);
        total += std::chrono::steady_clock::now() - start;
    }
    ReportBudget(_state, total);
}
BENCHMARK(BM_LoadAndUnloadLevelPacks)->Unit(benchmark::kMillisecond)->Repetitions(Runs(5))->ReportAggregatesOnly(true);

void BM_ReadLevelPackBytes(benchmark::State& _state)
{
    std::chrono::steady_clock::duration time{};
    for (auto _ : _state) {
        const auto start = std::chrono::steady_clock::now();
        size_t total = 0;
        for (const char* pack : kLevelPacks) {
            for (const char* suffix : {"_x2.pack", "_anims.pack"}) {
                std::ifstream in(std::string(KELVANE_BUNDLE) + pack + suffix, std::ios::binary | std::ios::ate);
                if (!in)
                    continue;
                std::vector<char> bytes(size_t(in.tellg()));
                in.seekg(0);
                in.read(bytes.data(), std::streamsize(bytes.size()));
                total += size_t(in.gcount());
            }
        }
        benchmark::DoNotOptimize(total);
        time += std::chrono::steady_clock::now() - start;
    }
    ReportBudget(_state, time);
}
BENCHMARK(BM_ReadLevelPackBytes)->Unit(benchmark::kMillisecond)->Repetitions(Runs(5))->ReportAggregatesOnly(true);

} // namespace
