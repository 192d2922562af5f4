// The map's opening as Play on the title leads to it, in the offline game over the built bundle
// and a new player's device (no map tile loaded yet): from the map screen asked for to its first
// own frame (the loading overlay's frames, the map manager and view built, the tiles in view),
// then the 60 frames after it while the rest of the tile window fills. Frames run back to back
// on the frame clock; each is the main thread's CPU time of the application's update and render.
// `work_ms` (the frames up to the map's first, summed) is held against the 50 ms budget for
// showing a screen (budget_share), `max_frame_ms` (the opening's longest frame) against 16 ms
// (frame_budget_share). The first opening of the process, the one a player meets at every launch
// (GL's shaders and the map's code and files still cold), is reported apart as `first_work_ms`
// and `first_max_frame_ms`; the median hides it. The reference is a frame of the title screen
// the map replaces.
#include "benchmarks/FrameTiming.h"
#include "benchmarks/OfflineGame.h"
#include "benchmarks/QuickRun.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/Map/MapScreen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

constexpr double kShowBudgetMs = 50.0;
constexpr double kFrameBudgetMs = 16.0;
constexpr int kFrameLimit = 6000;
constexpr int kFramesAfter = 60;

// One frame's main-thread CPU milliseconds.
double Frame(FGApplication& _app)
{
    const double start = ThreadCpuSeconds();
    _app.Update(16.0f);
    _app.Render();
    return (ThreadCpuSeconds() - start) * 1000.0;
}

// A new player's game with the title screen settled; null without a GL context. Its frames
// are drawn as the game draws them, so the title's pictures and draw states are made before
// Play, not in the map's opening.
std::unique_ptr<FGApplication> AtTitle(const Engine::Testing::TempFolders& _folders)
{
    std::unique_ptr<FGApplication> app = StartOfflineGame(_folders, 640, 960);
    if (app == nullptr)
        return nullptr;
    Hud& hud = Hud::GetInstance();
    for (int frame = 0; frame < kFrameLimit; ++frame) {
        if (hud.GetCurrentScreenId() == Hud::kSignInScreenId && hud.CanShowScreen())
            return app;
        Frame(*app);
    }
    return nullptr;
}

void BM_TitlePlayToMapFirstFrame(benchmark::State& _state)
{
    std::vector<double> work;
    std::vector<double> worst;
    for (auto _ : _state) {
        auto folders = std::make_unique<Engine::Testing::TempFolders>();
        std::unique_ptr<FGApplication> app = AtTitle(*folders);
        if (app == nullptr) {
            _state.SkipWithError("no offscreen GL context or no title screen");
            return;
        }
        MapScreen* map = Hud::GetInstance().ShowScreen<MapScreen>();
        double total = 0.0;
        double longest = 0.0;
        bool shown = false;
        for (int frame = 0; frame < kFrameLimit && !shown; ++frame) {
            const double ms = Frame(*app);
            total += ms;
            longest = std::max(longest, ms);
            shown = map != nullptr && map->IsActive() && !map->IsStartingUp();
        }
        if (!shown) {
            _state.SkipWithError("the map did not open");
            return;
        }
        for (int frame = 0; frame < kFramesAfter; ++frame)
            longest = std::max(longest, Frame(*app));
        _state.SetIterationTime(total / 1000.0);
        work.push_back(total);
        worst.push_back(longest);
        app.reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }
    _state.counters["first_work_ms"] = work.front();
    _state.counters["first_max_frame_ms"] = worst.front();
    const double median = Median(work);
    _state.counters["work_ms"] = median;
    _state.counters["budget_share"] = median / kShowBudgetMs;
    const double longest = *std::max_element(worst.begin(), worst.end());
    _state.counters["max_frame_ms"] = longest;
    _state.counters["frame_budget_share"] = longest / kFrameBudgetMs;
}
BENCHMARK(BM_TitlePlayToMapFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs(5));

// The reference: a frame of the settled title screen.
void BM_TitleFrame(benchmark::State& _state)
{
    Engine::Testing::TempFolders folders;
    std::unique_ptr<FGApplication> app = AtTitle(folders);
    if (app == nullptr) {
        _state.SkipWithError("no offscreen GL context or no title screen");
        return;
    }
    for (auto _ : _state)
        _state.SetIterationTime(Frame(*app) / 1000.0);
    app.reset();
    ProgressLogic::GetInstance().ResetPlayer();
}
BENCHMARK(BM_TitleFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
