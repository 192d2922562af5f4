// One frame of the kit's ads service with ten declared placements, each waiting on its own timer
// after a fetch that found no server, beside a pass of the empty service registry in the same run
// (measured first, before the ads are registered). The frame is the cloud host's update (which
// runs the ads manager's timers and posted calls) and the registry's update. The median over the
// repetitions is the figure to hold against the 1.5 ms frame budget (budget_share = frame / 1.5 ms).
#include "benchmarks/QuickRun.h"
#include "crosslane/Hivelet/HiveletAdsServiceCpp.h"
#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "crosslane/Hivelet/SessionServiceCpp.h"
#include "crosslane/ServiceManager.h"
#include "engine/IO/tests/TempFolders.h"
#include "tarnel/modules/util/JSON.h"
#include "tarnel/modules/util/RegistryAccessor.h"
#include "zcs/ads/Ad.h"
#include "zcs/ads/Ads.h"
#include "zcs/ads/AdsManager.h"
#include "zcs/core/HostHooks.h"
#include "zcs/session/Session.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace Kelvane;
using namespace Kelvane::Crosslane_Legacy;
using namespace Kelvane::Crosslane_Legacy::Hivelet;
using Clock = std::chrono::steady_clock;

constexpr double kBudgetMs = 1.5;
constexpr int kRepetitions = 15;
constexpr int kPlacements = 10;

struct Rig {
    Rig()
    {
        zcs::core::hostStart("Kelvane", "ads-benchmark");
        {
            // A fresh list of the publisher's games: the ads configuration is ready at once.
            util::RegistryAccessor accessor;
            util::RegistryAccessor::getRegistry()["ads"]["installTracker"] = util::JSON::parse(
                R"({"gameCount":0,"ttl":24,"ts":)" + std::to_string(std::time(nullptr)) + "}");
        }
        auto* platform = new HiveletPlatformCpp();
        ServiceManager::GetInstance()->AddService(platform);
        // A player without tokens on a closed port: every fetch fails at once and the placements wait.
        zcs::IdentitySessionParameters offline;
        offline.serverUrl = "http://127.0.0.1:9";
        offline.clientId = "fizzgrove";
        platform->SetSession(std::make_shared<SessionServiceCpp>(std::make_shared<zcs::Session>(offline)));
        ads = new HiveletAdsServiceCpp();
        ServiceManager::GetInstance()->AddService(ads);
        if (!ads->Initialise() || !ads->StartSession())
            std::abort();
        for (int index = 0; index < kPlacements; ++index)
            ads->LoadPlacement("Placement" + std::to_string(index), false);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        while (!Settled()) {
            if (Clock::now() > deadline)
                std::abort();
            zcs::core::hostUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~Rig() { ads->Destroy(); }

    // Every placement failed its fetch and waits on its refresh timer.
    bool Settled()
    {
        zcs::Ads::Impl& manager = ads->GetAds()->manager();
        for (int index = 0; index < kPlacements; ++index) {
            const zcs::ads::Ad* ad = manager.find("Placement" + std::to_string(index));
            if (ad == nullptr || !ad->refreshTimer.isRunning())
                return false;
        }
        return !manager.isFetchInFlight();
    }

    Engine::Testing::TempFolders folders;
    HiveletAdsServiceCpp* ads; // owned by the registry
};

void BM_EmptyRegistryFrame(benchmark::State& _state)
{
    ServiceManager* registry = ServiceManager::GetInstance();
    for (auto _ : _state) {
        const Clock::time_point start = Clock::now();
        registry->UpdateAll(16);
        _state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_EmptyRegistryFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

void BM_AdsIdleFrame(benchmark::State& _state)
{
    static Rig rig;
    double seconds = 0.0;
    for (auto _ : _state) {
        const Clock::time_point start = Clock::now();
        zcs::core::hostUpdate();
        ServiceManager::GetInstance()->UpdateAll(16);
        const double frame = std::chrono::duration<double>(Clock::now() - start).count();
        _state.SetIterationTime(frame);
        seconds += frame;
    }
    if (!rig.Settled())
        std::abort();
    _state.counters["budget_share"] = seconds * 1000.0 / double(_state.iterations()) / kBudgetMs;
}
BENCHMARK(BM_AdsIdleFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

} // namespace
