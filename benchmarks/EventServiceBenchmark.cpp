// One frame of the event service with 30 events spread over the eight states, each
// waiting where it is (content packs that never arrive, an asset pack that never loads,
// a countdown, a running event, one waiting for its ended screen, one finished and shown)
// with the world map on show, beside the same service with no event in the same run.
// The median over the repetitions is the figure to hold against the 1.5 ms frame budget
// (budget_share = frame / 1.5 ms); ratio is the busy frame over the empty one.
#include "benchmarks/QuickRun.h"
#include "engine/Application/tests/WindowlessApplication.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/Screen.h"
#include "crosslane/ServiceManager.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventStates.h"
#include "source/gui/ScreenIds.h"
#include "source/map/model/DLCManager.h"
#include "source/maphud/Hud.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Clock = std::chrono::steady_clock;

constexpr double kBudgetMs = 1.5;
constexpr int kRepetitions = 15;
constexpr int kEvents = 30;
constexpr uint32_t kNow = 1800000000;
constexpr int32_t kPack = 300;

class MapStandIn : public Engine::Screen {
    KELVANE_CLASS(MapStandIn, Screen)

public:
    MapStandIn() : Screen(640, 960, 1, 0, 0, false) { SetKind(uint32_t(ScreenId::kMap)); }
};

// An event with one asset pack, and content packs when it is to wait for them.
class BenchEvent : public EventProperties {
    KELVANE_CLASS(BenchEvent, EventProperties)

public:
    BenchEvent(uint32_t _start, bool _packs)
    {
        SetEventType("Level_Blast");
        SetEventName("bench");
        SetTimes(_start, _start + 3600);
        SetCountdownStart(_start - 600);
        SetId(_start);
        if (_packs)
            m_eventDLCPackNames = {"dlc_never_there", "dlc_never_there_either"};
    }
    void GetAssetPackIds(std::vector<int32_t>& _packs) const override { _packs.push_back(kPack); }
};

// Where each event waits: its state and its start relative to now.
struct Placement {
    int32_t state;
    int64_t start;
};
constexpr Placement kPlacements[] = {
    {EventProperties::kStateInitialise, 100}, {EventProperties::kStateWaitForDLC, 100},
    {EventProperties::kStateWaitForAssetLoad, 100}, {EventProperties::kStateDLCReady, 1000},
    {EventProperties::kStateCountdown, 300}, {EventProperties::kStateActive, -100},
    {EventProperties::kStateTimeOver, -7200}, {EventProperties::kStateComplete, -7200},
};

uint32_t s_shownEndedEvent = 0;

struct Rig {
    Rig()
    {
        events = new EventService();
        application.AddComponent(events);
        AddEventStates(*events);
        events->SetClock([] { return kNow; });
        EventHooks::s_loadResourcePack = [](int32_t) { return false; };
        EventHooks::s_isResourcePackLoaded = [](int32_t _pack) { return _pack != kPack; };
        EventHooks::s_endedScreenEventId = [] { return s_shownEndedEvent; };
        Crosslane_Legacy::ServiceManager::GetInstance()->AddService(
            new DLCManager(nullptr, nullptr, nullptr, "dlc.dat", "cache://archives/", false));
        Hud::GetInstance().ShowScreen<MapStandIn>();
    }

    // The events placed in their states with the profile's records absent, so none moves on
    // while it is placed; then the records, and frames until every one waits.
    void Fill()
    {
        std::vector<Engine::SharedPtr<EventProperties>> placed;
        std::vector<int32_t> states;
        for (int index = 0; index < kEvents; ++index) {
            Placement place = kPlacements[index % std::size(kPlacements)];
            // The ended screen shows one event: the other finished ones wait for it.
            if (place.state == EventProperties::kStateComplete && s_shownEndedEvent != 0)
                place.state = EventProperties::kStateTimeOver;
            auto* event = new BenchEvent(uint32_t(kNow + place.start + index), place.state == 1);
            placed.push_back(event);
            states.push_back(place.state);
            events->AddEvent(event);
            if (place.state == EventProperties::kStateComplete)
                s_shownEndedEvent = event->GetId();
        }
        events->SetSaveData(&saves);
        for (size_t index = 0; index < placed.size(); ++index) {
            if (states[index] >= EventProperties::kStateActive)
                saves.MarkEventStarted("Level_Blast", placed[index]->GetId());
            placed[index]->SetState(states[index]);
        }
        for (int frame = 0; frame < 3; ++frame)
            events->Update();
    }

    Engine::Testing::TempFolders folders;
    Engine::Testing::WindowlessApplication application{"event service benchmark"};
    EventService* events;
    EventSaveDataService saves;
};

void BM_EventServiceFrame(benchmark::State& _state)
{
    static Rig rig;
    static EventService empty;
    if (rig.events->GetEvents().GetCount() == 0)
        rig.Fill();
    if (rig.events->GetEvents().GetCount() != kEvents)
        std::abort();
    double busySeconds = 0.0;
    double emptySeconds = 0.0;
    for (auto _ : _state) {
        const Clock::time_point start = Clock::now();
        rig.events->Update();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        _state.SetIterationTime(seconds);
        busySeconds += seconds;

        const Clock::time_point emptyStart = Clock::now();
        empty.Update();
        emptySeconds += std::chrono::duration<double>(Clock::now() - emptyStart).count();
    }
    if (rig.events->GetEvents().GetCount() != kEvents)
        std::abort();
    const double averageMs = busySeconds * 1000.0 / double(_state.iterations());
    _state.counters["budget_share"] = averageMs / kBudgetMs;
    _state.counters["ratio"] = busySeconds / emptySeconds;
    for (int32_t state = 0; state <= EventProperties::kStateComplete; ++state)
        _state.counters["in_state_" + std::to_string(state)] =
            double(std::count_if(rig.events->GetEvents().begin(), rig.events->GetEvents().end(),
                                 [state](const EventProperties* _event) { return _event->GetStateIndex() == state; }));
}
BENCHMARK(BM_EventServiceFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

} // namespace
