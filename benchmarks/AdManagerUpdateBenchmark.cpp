// One frame of the ad manager with three backend providers and their statistics
// (each loading, timing out and backing off in turn), beside an empty frame of
// the same loop (the frame clock's step alone). budget_share = frame / 1.5 ms.
#include "crosslane/Hivelet/HiveletAdsServiceCpp.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/FrameClock.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Adverts/ProviderHivelet.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Kelvane;
using namespace Kelvane::Engine::Adverts;

constexpr double kBudgetMs = 1.5;
uint64_t s_nowMs = 0;
uint64_t Clock() { return s_nowMs += 16; }

void Report(benchmark::State& _state)
{
    _state.counters["budget_share"] = benchmark::Counter(
        kBudgetMs * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EmptyFrame(benchmark::State& _state)
{
    Engine::SetTickSource(&Clock);
    for (auto _ : _state)
        benchmark::DoNotOptimize(Engine::Tick());
    Engine::SetTickSource(nullptr);
    Report(_state);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_AdManagerFrame(benchmark::State& _state)
{
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    registry->AddService(new Crosslane_Legacy::Hivelet::HiveletAdsServiceCpp());
    Engine::SetTickSource(&Clock);
    {
        AdManager manager;
        manager.GetRewardedProvider().SetScript("");
        ProviderHivelet providers[3];
        for (ProviderHivelet& provider : providers)
            manager.AddProvider(&provider);
        manager.Initialise(0);
        manager.SetPaused(false);
        for (auto _ : _state) {
            Engine::Tick();
            manager.Update();
        }
    }
    Engine::SetTickSource(nullptr);
    Crosslane_Legacy::ServiceManager::DestroyInstance();
    Report(_state);
}
BENCHMARK(BM_AdManagerFrame)->Unit(benchmark::kMicrosecond);

} // namespace
