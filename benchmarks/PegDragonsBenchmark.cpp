// One level frame with three peg dragons at their way points under 100 falling
// bubbles: the level's physics, the falling bubbles, then the dragons' manager
// (target hand-out over the falling bubbles, every dragon's flight, bounces and
// graphics) and the splitter. Each round is one 16 ms frame; every 150 frames
// the bubbles are dropped again from a 10 x 10 block at the top, untimed. The
// dragons' part is reported as a share of the 1.5 ms frame budget; the
// reference runs the same frame with no dragon in the level.
#include "benchmarks/QuickRun.h"
#include "assets/tests/BundleApplication.h"
#include "source/game/actors/pegdragons/tests/PegDragonRig.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Engine::Vec2;
using Clock = std::chrono::steady_clock;

constexpr double kBudgetMs = 1.5;
constexpr uint32_t kFrameMs = 16;
constexpr int32_t kColumns = 10;
constexpr int32_t kRows = 10;
constexpr int32_t kFramesPerDrop = 150;

void DropBlock(Testing::PegDragonRig& _rig)
{
    // Disposed as the level disposes them, so dragons chasing one let go of it.
    for (ActorFallingBubble* bubble : _rig.level.fallingBubbles.GetEntities())
        bubble->Dispose();
    for (int32_t row = 0; row < kRows; ++row) {
        for (int32_t column = 0; column < kColumns; ++column) {
            const float x = 60.0f + 58.0f * float(column) + (row % 2 == 1 ? 29.0f : 0.0f);
            const Vec2 centre(x, 100.0f + 45.0f * float(row));
            _rig.level.Drop(centre, BubbleBase::BubbleType{1, int32_t(1 + (row + column) % 8), 0, 0},
                            centre + Vec2(float((column % 3) - 1) * 10.0f, -20.0f));
        }
    }
}

double Share(const benchmark::State& _state, Clock::duration _total)
{
    const double milliseconds = std::chrono::duration<double, std::milli>(_total).count();
    return _state.iterations() == 0 ? 0.0 : milliseconds / double(_state.iterations()) / kBudgetMs;
}

void RunFrames(benchmark::State& _state, bool _dragons)
{
    if (Content::Testing::BundleAssets() == nullptr) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    Testing::PegDragonRig rig;
    if (_dragons) {
        rig.manager->ActivateFromSide(0, -1);
        rig.manager->ActivateFromSide(1, -1);
        rig.manager->ActivateFromSide(0, -1);
        if (!rig.SettleDragons() || rig.manager->GetActiveCount() != 3) {
            _state.SkipWithError("the dragons never settled at their way points");
            return;
        }
    }
    int32_t frame = 0;
    Clock::duration dragons{};
    Clock::duration whole{};
    for (auto _ : _state) {
        if (frame++ % kFramesPerDrop == 0) {
            _state.PauseTiming();
            DropBlock(rig);
            _state.ResumeTiming();
        }
        const Clock::time_point start = Clock::now();
        rig.level.Step(kFrameMs);
        const Clock::time_point dragonsStart = Clock::now();
        rig.manager->Update(float(kFrameMs));
        rig.splitter.Update(float(kFrameMs));
        rig.popups.Update(kFrameMs);
        const Clock::time_point end = Clock::now();
        dragons += end - dragonsStart;
        whole += end - start;
    }
    _state.counters["dragons_share"] = Share(_state, dragons);
    _state.counters["frame_share"] = Share(_state, whole);
    _state.counters["dragon_points"] = double(rig.score);
}

void BM_PegDragonsFrame(benchmark::State& _state)
{
    RunFrames(_state, true);
}
BENCHMARK(BM_PegDragonsFrame)->Unit(benchmark::kMicrosecond)->Repetitions(Runs(5))->ReportAggregatesOnly(true);

// The reference: the same level frame with no dragon in it.
void BM_NoDragonsFrame(benchmark::State& _state)
{
    RunFrames(_state, false);
}
BENCHMARK(BM_NoDragonsFrame)->Unit(benchmark::kMicrosecond)->Repetitions(Runs(5))->ReportAggregatesOnly(true);

} // namespace
