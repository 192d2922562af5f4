#pragma once
#include "benchmarks/FrameFlush.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "source/gui/GUIScreen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

// Thread CPU time, so other threads and the GL driver's waits are not counted.
inline double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Reorders _values; they must not be empty.
inline double Median(std::vector<double>& _values)
{
    std::nth_element(_values.begin(), _values.begin() + std::ptrdiff_t(_values.size() / 2), _values.end());
    return _values[_values.size() / 2];
}

// The screen's layout built and bound; false when it is not.
inline bool Bind(Kelvane::Fizzgrove::GUIScreen& _screen)
{
    _screen.OnLayoutRequested();
    for (int frame = 0; frame < 10 && !_screen.IsLayoutBound(); ++frame)
        _screen.Update();
    return _screen.IsLayoutBound();
}

// Times _frame's Step and its root's Render each iteration, flushes the draw calls to GL
// untimed, then hands the drawn frame to _afterFrame. Sets median_ms, budget_share against
// _budgetMs, draw_calls and gl_draws (the most of a frame, with what scroll panes flush
// while the tree renders); false when no frame ran.
template <typename Frame, typename AfterFrame>
bool RunTimedFrames(benchmark::State& _state, Frame& _frame, double _budgetMs, AfterFrame _afterFrame)
{
    Kelvane::Engine::DrawCallQueue& queue = *Kelvane::Engine::DrawCallQueue::GetCurrent();
    std::vector<double> ms;
    uint32_t mostDrawCalls = 0;
    uint32_t mostGLDraws = 0;
    for (auto _ : _state) {
        BeginGLFrame();
        const double start = ThreadCpuSeconds();
        _frame.Step();
        _frame.GetRoot().Render();
        const double seconds = ThreadCpuSeconds() - start;
        _state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000.0);
        const Kelvane::Engine::Platform::DrawStats drawn = FinishGLFrame(queue);
        mostDrawCalls = std::max(mostDrawCalls, drawn.calls);
        mostGLDraws = std::max(mostGLDraws, drawn.draws);
        _afterFrame();
    }
    if (ms.empty())
        return false;
    const double median = Median(ms);
    _state.counters["median_ms"] = median;
    _state.counters["budget_share"] = median / _budgetMs;
    _state.counters["draw_calls"] = double(mostDrawCalls);
    _state.counters["gl_draws"] = double(mostGLDraws);
    return true;
}

template <typename Frame>
bool RunTimedFrames(benchmark::State& _state, Frame& _frame, double _budgetMs)
{
    return RunTimedFrames(_state, _frame, _budgetMs, [] {});
}
