// The whole game as a player starts it: exec of the built game, headless, to its exit after
// the first frame (the first frame is drawn, then the process ends), against the 300 ms start-up
// budget; and the peak memory of longer headless runs (the title, the map, a level) against
// the 150 MB budget, silent and with an audio output as a player's desktop has one (OpenAL's
// null output stands in for it: it mixes as a sound card's would). Each run is a fresh process;
// the operating system's accounting of the finished child gives its peak resident memory. The
// reference is `/bin/true` exec'd the same way: what a process start costs here at all.
#include "benchmarks/QuickRun.h"
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kStartBudgetMs = 300.0;
constexpr double kMemoryBudgetMb = 150.0;

struct Run
{
    double milliseconds = 0.0;
    double peakMb = 0.0;
    bool ok = false;
    int status = 0; // the wait status
};

// Whether the game has an audio output: an unknown driver name leaves OpenAL none, whatever
// the machine has.
enum class Sound { Off, On };

// Runs the program to its end with its output thrown away, in a new scratch home: each run is
// a new player's first start.
Run RunChild(const std::vector<std::string>& _arguments, Sound _sound)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("exec_benchmark_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string home = folder.string();
    std::vector<char*> argv;
    for (const std::string& argument : _arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text(*variable);
        if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_DATA_HOME=", 0) != 0 && text.rfind("KELVANE_", 0) != 0 &&
            text.rfind("ALSOFT_DRIVERS=", 0) != 0)
            variables.push_back(text);
    }
    variables.push_back(_sound == Sound::On ? "ALSOFT_DRIVERS=null" : "ALSOFT_DRIVERS=none");
    variables.push_back("HOME=" + home);
    variables.push_back("XDG_DATA_HOME=" + home + "/.local/share");
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) == child) {
        run.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        run.peakMb = double(usage.ru_maxrss) / 1024.0;
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.status = status;
    }
    std::filesystem::remove_all(folder);
    return run;
}

std::string Failure(const Run& _run)
{
    if (WIFSIGNALED(_run.status))
        return "the program was ended by signal " + std::to_string(WTERMSIG(_run.status));
    return "the program exited with status " + std::to_string(WEXITSTATUS(_run.status));
}

void Measure(benchmark::State& _state, const std::vector<std::string>& _arguments, double _budgetMs,
             Sound _sound = Sound::Off)
{
    // One run beforehand brings the files into the page cache.
    if (const Run first = RunChild(_arguments, _sound); !first.ok) {
        _state.SkipWithError(Failure(first).c_str());
        return;
    }
    double total = 0.0;
    double peak = 0.0;
    for (auto _ : _state) {
        const Run run = RunChild(_arguments, _sound);
        if (!run.ok) {
            _state.SkipWithError(Failure(run).c_str());
            break;
        }
        _state.SetIterationTime(run.milliseconds / 1000.0);
        total += run.milliseconds;
        peak = std::max(peak, run.peakMb);
    }
    if (_state.iterations() == 0)
        return;
    _state.counters["peak_mb"] = peak;
    if (_budgetMs > 0.0)
        _state.counters["budget_share"] = total / double(_state.iterations()) / _budgetMs;
    else
        _state.counters["memory_budget_share"] = peak / kMemoryBudgetMb;
}

void BM_ExecToFirstFrame(benchmark::State& _state)
{
    Measure(_state, {KELVANE_GAME, "--headless", "--frames", "1"}, kStartBudgetMs);
}

void BM_ExecTrue(benchmark::State& _state)
{
    Measure(_state, {"/bin/true"}, kStartBudgetMs);
}

// The argument: 1 with an audio output, 0 silent.
Sound SoundOf(const benchmark::State& _state)
{
    return _state.range(0) != 0 ? Sound::On : Sound::Off;
}

void BM_PeakMemoryTitle(benchmark::State& _state)
{
    Measure(_state, {KELVANE_GAME, "--headless", "--frames", "600"}, 0.0, SoundOf(_state));
}

void BM_PeakMemoryMap(benchmark::State& _state)
{
    // The map opens about frame 490.
    Measure(_state, {KELVANE_GAME, "--headless", "--frames", "900", "--touches", KELVANE_TITLE_TO_MAP}, 0.0,
            SoundOf(_state));
}

void BM_PeakMemoryLevel(benchmark::State& _state)
{
    Measure(_state, {KELVANE_GAME, "--headless", "--frames", "600", "--level", "1"}, 0.0, SoundOf(_state));
}

BENCHMARK(BM_ExecToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs(10));
BENCHMARK(BM_ExecTrue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs(10));
BENCHMARK(BM_PeakMemoryTitle)->ArgName("sound")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs(2));
BENCHMARK(BM_PeakMemoryMap)->ArgName("sound")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs(2));
BENCHMARK(BM_PeakMemoryLevel)->ArgName("sound")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs(2));

} // namespace
