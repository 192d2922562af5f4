// The game's start, headless and offline, from the built bundle: the application
// object made, started (every step to the first screen) and its first frame
// updated and drawn. Each round begins from a device that has run the game before
// (settings and profile on disk, as every start but the first); files and the
// profile in memory are dropped between rounds, untimed. The budget is 25 ms; the
// exec'd start, process and GL context included, is exec_startup_benchmark's.
#include "engine/Core/EventChannel.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/application/FGApplication.h"
#include "source/map/ProgressLogic.h"
#include "source/state/LocalDataStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using namespace Kelvane;

constexpr double kBudgetMs = 25.0;

bool OpenBundle(const Engine::Testing::TempFolders& _folders)
{
    if (Engine::Testing::GetHeadlessView() == nullptr)
        return false;
    unsetenv("KELVANE_SERVER_URL");
    // The platform's own files (the notification schedule, the activity logs) too: left in the
    // user's caches, each run's exit added its reminders to the schedule the next start reads.
    setenv("KELVANE_DOCUMENTS_DIR", _folders.Documents().c_str(), 1);
    setenv("KELVANE_CACHES_DIR", _folders.Caches().c_str(), 1);
    Engine::Platform::File::SetFolders(Engine::String((_folders.Documents().string() + "/").c_str()),
                                       Engine::String((_folders.Caches().string() + "/").c_str()), KELVANE_BUNDLE);
    return true;
}

// The renderer as the game's window starts it (shaders loaded), at the device's screen size:
// left to the window, it takes the small offscreen view's size and the start lays out for that.
void StartGraphicsAtDeviceSize()
{
    Engine::Platform::InitialiseGraphics();
    Engine::SetScreenSize(640, 960);
}

// Start-ups of the game's application, to the first frame drawn.
void BM_GameStartToFirstFrame(benchmark::State& _state)
{
    Engine::Testing::TempFolders folders;
    if (!OpenBundle(folders)) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    // One start beforehand leaves the settings and profile of a device that has played.
    {
        StartGraphicsAtDeviceSize();
        std::unique_ptr<Engine::Application> first(Fizzgrove::CreateApplication());
        first->Initialise();
        first->Update(16.0f);
        Engine::WillResignActiveChannel.Fire();
    }
    std::chrono::steady_clock::duration total{};
    for (auto _ : _state) {
        const auto start = std::chrono::steady_clock::now();
        StartGraphicsAtDeviceSize();
        Fizzgrove::LocalDataStore::GetInstance().Load();
        std::unique_ptr<Engine::Application> app(Fizzgrove::CreateApplication());
        app->Initialise();
        app->Update(16.0f);
        app->Render();
        total += std::chrono::steady_clock::now() - start;
        _state.PauseTiming();
        app.reset();
        Fizzgrove::ProgressLogic::GetInstance().ResetPlayer();
        _state.ResumeTiming();
    }
    const double milliseconds = std::chrono::duration<double, std::milli>(total).count();
    _state.counters["budget_share"] =
        _state.iterations() == 0 ? 0.0 : milliseconds / double(_state.iterations()) / kBudgetMs;
}

BENCHMARK(BM_GameStartToFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace
