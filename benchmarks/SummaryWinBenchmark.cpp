// One frame of the won level's summary against the 1.5 ms frame budget and 40 draw calls:
// the summary over the built bundle's screen pack with three stars and the feather
// revealed, the particle bursts of the reveals alive and the score counting (the reveals,
// which play one after another, start again, untimed, every three seconds so bursts are
// always in the frame). Timed (thread CPU time): the frame's update of the tree and the
// building of its draw calls; the flush to GL is not. Beside it the same frame without the
// popup. Counters as the map HUD's: median_ms, budget_share, draw_calls and gl_draws, and
// the fewest bursts alive in a frame.
#include "assets/tests/BundleApplication.h"
#include "benchmarks/FrameTiming.h"
#include "benchmarks/QuickRun.h"
#include "benchmarks/ScreenPack.h"
#include "engine/Core/Platform.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "source/gui/GUIScreen.h"
#include "source/maphud/Hud.h"
#include "source/maphud/SummaryScreens.h"
#include "source/screens/SummaryScreen/SummaryWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

constexpr double kBudgetMs = 1.5;
constexpr int kRepetitions = 5;
constexpr uint32_t kFrameMs = 16;
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 1040;
constexpr uint32_t kRevealAgainFrames = 180;
// Frames per repetition: the timed part of a frame is microseconds and its untimed flush
// to GL far longer, so a run left to reach the library's minimum timed total takes minutes.
constexpr int64_t kFrames = 3000;

// The particle bursts alive under _node.
uint32_t CountBursts(Engine::Node& _node)
{
    uint32_t count = Engine::IsInstanceOf<Engine::ParticleEffectSet>(&_node) ? 1 : 0;
    for (Engine::Node* child = _node.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        count += CountBursts(*child);
    return count;
}

// The tree the window would draw: the summary (when shown) over an empty full screen.
class SummaryFrame {
public:
    explicit SummaryFrame(bool _withSummary) : m_withSummary(_withSummary) {}
    ~SummaryFrame()
    {
        m_root->RemoveAllChildren();
        ISummaryWorld::Install(nullptr);
        Hud::GetInstance().Reset();
    }

    bool Open(benchmark::State& _state)
    {
        if (!LoadScreenPack(_state))
            return false;
        Engine::SetScreenSize(kWidth, kHeight);
        if (!m_withSummary)
            return true;
        ISummaryWorld::Install(&SummaryWorld::GetInstance());
        m_result.score = 10620;
        m_result.stars = 3;
        m_result.featherEarned = true;
        m_result.levelNumber = 1;
        m_summary->SetResult(m_result);
        if (!Bind(*m_summary)) {
            _state.SkipWithError("the summary's layout did not load");
            return false;
        }
        m_root->AddChild(m_summary.Get());
        // Every reveal has burst once.
        for (uint32_t frame = 0; frame < kRevealAgainFrames; ++frame)
            Step();
        return true;
    }
    void Step()
    {
        if (m_withSummary && ++m_frames % kRevealAgainFrames == 0)
            m_summary->SetResult(m_result);
        Content::Testing::StepFrame(kFrameMs, *m_root);
    }
    Engine::Node& GetRoot() { return *m_root; }

private:
    bool m_withSummary;
    uint32_t m_frames = 0;
    LevelSummaryResult m_result;
    Engine::SharedPtr<Engine::Node> m_root{new Engine::Node()};
    Engine::SharedPtr<SummaryScreenWin> m_summary{new SummaryScreenWin(0)};
};

void RunFrames(benchmark::State& _state, SummaryFrame& _frame)
{
    uint32_t fewestBursts = UINT32_MAX;
    if (RunTimedFrames(_state, _frame, kBudgetMs,
                       [&] { fewestBursts = std::min(fewestBursts, CountBursts(_frame.GetRoot())); }))
        _state.counters["fewest_bursts"] = double(fewestBursts);
}

void BM_WonSummaryWithBurstsFrame(benchmark::State& _state)
{
    SummaryFrame frame(true);
    if (frame.Open(_state))
        RunFrames(_state, frame);
}
BENCHMARK(BM_WonSummaryWithBurstsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(Runs(kFrames))
    ->Repetitions(Runs(kRepetitions))->ReportAggregatesOnly(true);

// The reference: the same tree without the popup.
void BM_FrameWithoutSummary(benchmark::State& _state)
{
    SummaryFrame frame(false);
    if (frame.Open(_state))
        RunFrames(_state, frame);
}
BENCHMARK(BM_FrameWithoutSummary)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(Runs(kFrames))
    ->Repetitions(Runs(kRepetitions))->ReportAggregatesOnly(true);

} // namespace
