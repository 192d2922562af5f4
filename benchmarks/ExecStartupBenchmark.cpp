// The whole game as a player starts it: exec of the built game, headless, to its exit after
// the first frame (the first frame is drawn, then the process ends), against the 300 ms start-up
// budget; and the peak memory of longer headless runs (the title, the map, a level) against
// the 150 MB budget, silent and with an audio output as a player's desktop has one (OpenAL's
// null output stands in for it: it mixes as a sound card's would). Each run is a fresh process;
// the operating system's accounting of the finished child gives its peak resident memory. The
// reference is `/bin/true` exec'd the same way: what a process start costs here at all.
// `cpu_ms` is the child's own CPU (user and system, all threads) a run: on a busy machine the
// wall time also holds the waits for other programs' cores (the GL driver visits every core of
// the machine once as it starts, whatever cores the process was given).
#include "benchmarks/GameProcess.h"
#include "benchmarks/QuickRun.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr double kStartBudgetMs = 300.0;
constexpr double kMemoryBudgetMb = 150.0;

// Whether the game has an audio output: an unknown driver name leaves OpenAL none, whatever
// the machine has.
enum class Sound { Off, On };

GameProcessRun RunChild(const std::vector<std::string>& _arguments, Sound _sound)
{
    return RunGameProcess(_arguments, {_sound == Sound::On ? "ALSOFT_DRIVERS=null" : "ALSOFT_DRIVERS=none"});
}

void Measure(benchmark::State& _state, const std::vector<std::string>& _arguments, double _budgetMs,
             Sound _sound = Sound::Off)
{
    // One run beforehand brings the files into the page cache (the quick run's figures mean
    // nothing, so it goes without).
    const auto warm = [&] {
        GameProcessRun skipped;
        skipped.ok = true;
        return IsQuickRun() ? skipped : RunChild(_arguments, _sound);
    };
    if (const GameProcessRun first = warm(); !first.ok) {
        _state.SkipWithError(first.failure.c_str());
        return;
    }
    double total = 0.0;
    double cpu = 0.0;
    double peak = 0.0;
    for (auto _ : _state) {
        const GameProcessRun run = RunChild(_arguments, _sound);
        if (!run.ok) {
            _state.SkipWithError(run.failure.c_str());
            break;
        }
        _state.SetIterationTime(run.wallSeconds);
        total += run.wallSeconds * 1000.0;
        cpu += run.cpuSeconds * 1000.0;
        peak = std::max(peak, run.peakMb);
    }
    if (_state.iterations() == 0)
        return;
    _state.counters["peak_mb"] = peak;
    _state.counters["cpu_ms"] = cpu / double(_state.iterations());
    if (_budgetMs > 0.0)
        _state.counters["budget_share"] = total / double(_state.iterations()) / _budgetMs;
    else
        _state.counters["memory_budget_share"] = peak / kMemoryBudgetMb;
}

void BM_ExecToFirstFrame(benchmark::State& _state)
{
    Measure(_state, {BenchmarkGame(KELVANE_GAME), "--headless", "--frames", "1"}, kStartBudgetMs);
}

void BM_ExecTrue(benchmark::State& _state)
{
    Measure(_state, {"/bin/true"}, kStartBudgetMs);
}

// A peak run's frame limit: _count, or a few in the quick run, which only checks that the game
// still runs each case (the sanitized game took minutes over the full runs).
std::string PeakFrames(int _count)
{
    return std::to_string(IsQuickRun() ? 30 : _count);
}

// The argument: 1 with an audio output, 0 silent.
Sound SoundOf(const benchmark::State& _state)
{
    return _state.range(0) != 0 ? Sound::On : Sound::Off;
}

void BM_PeakMemoryTitle(benchmark::State& _state)
{
    Measure(_state, {BenchmarkGame(KELVANE_GAME), "--headless", "--frames", PeakFrames(600)}, 0.0, SoundOf(_state));
}

void BM_PeakMemoryMap(benchmark::State& _state)
{
    // The map opens about frame 490.
    Measure(_state, {BenchmarkGame(KELVANE_GAME), "--headless", "--frames", PeakFrames(900), "--touches",
                     KELVANE_TITLE_TO_MAP},
            0.0, SoundOf(_state));
}

void BM_PeakMemoryLevel(benchmark::State& _state)
{
    Measure(_state, {BenchmarkGame(KELVANE_GAME), "--headless", "--frames", PeakFrames(600), "--level", "1"}, 0.0,
            SoundOf(_state));
}

BENCHMARK(BM_ExecToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs(10));
BENCHMARK(BM_ExecTrue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs(10));
BENCHMARK(BM_PeakMemoryTitle)->ArgName("sound")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs(2));
BENCHMARK(BM_PeakMemoryMap)->ArgName("sound")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs(2));
BENCHMARK(BM_PeakMemoryLevel)->ArgName("sound")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs(2));

} // namespace
