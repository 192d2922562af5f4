// The game as a player runs it: the built game exec'd in a 640 x 1040 window on an X server of
// the benchmark's own (Xvfb, so GL is Mesa's software renderer and every frame presented is
// copied to the server), frames paced by the display link at 60 a second. Four cases: level 9
// with a shot every 72 frames (benchmarks/level_shots.touches) on the frame clock (the game's
// clock steps 1/60 s a frame, so runs do not differ by when frames happened to fire); the title
// left idle; the "No connection" popup over it (benchmarks/title_popup.touches); and the map a
// new player reaches from the title (benchmarks/title_to_map.touches) left idle. Each case runs the game twice, to a
// short and to a long frame limit, and takes the difference: what start-up and the first frames
// cost cancels out. `fps` is frames a second; `cpu_ms` the game's CPU a frame over all its threads
// (the GL rasteriser's included) and `cpu_ms_s` the same a second, `raster_ms` and `raster_ms_s`
// the rasteriser threads' part of it (sampled every 20 ms); `x_ms` and `x_ms_s` the X
// server's CPU a frame and a second; `pixels` the pixels presented a frame; `peak_mb` the long
// run's peak resident memory against 125 MB, and `anon_mb` and `file_mb` what it held at its
// largest sample (every 20 ms): anonymous pages (the heap, the driver's copies of the textures,
// the mixer's voices, stacks, the shader JIT's code, the libraries' relocated data) and pages
// mapped from files (the libraries' code, libLLVM's among them, which any other process using
// them shares). The shares hold the busy level against 3.9 ms of the process and 0.2 ms of the X
// server a frame, a still screen against 5 ms and 1 ms a second.
// The game plays with sound on an audio output as a player's desktop has one (OpenAL's null
// output, which mixes as a sound card's would), whether or not the machine has one. Run it
// pinned to two cores as scripts/window-benchmark does.
#include "benchmarks/GameProcess.h"
#include "benchmarks/QuickRun.h"
#include "testsupport/XvfbDisplay.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kScreen = "640x1040x24";
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
// A busy frame's CPU, the process's (all threads) and the X server's: what the frame costs a
// window pixel in the peer's figures, at 640 x 1040.
constexpr double kCpuBudgetMs = 3.9;
constexpr double kServerBudgetMs = 0.2;
// A still screen's CPU a second.
constexpr double kStillCpuBudgetMs = 5.0;
constexpr double kStillServerBudgetMs = 1.0;
constexpr double kMemoryBudgetMb = 125.0;

// The frames timed: the short run's limit is past the case's opening, the long run's this much
// further (a few in the quick run).
int TimedFrames()
{
    return IsQuickRun() ? 20 : 1200;
}

// A process's resident memory split as /proc/<pid>/status gives it, in MiB.
struct Resident {
    double anon = 0.0;
    double file = 0.0;
    double shared = 0.0; // shared memory: the frame handed to the X server
    double Total() const { return anon + file + shared; }
};

struct Run : GameProcessRun
{
    double serverSeconds = 0.0; // the X server's CPU over the run
    double pixels = 0.0; // presented over the run, as the game's last line gives them
    double rasterSeconds = 0.0; // the CPU of the GL rasteriser's threads, as last sampled
    Resident resident{}; // at the largest sample
};

// A /proc file's text; empty once its process or thread has gone. The stream library throws
// on the read error a vanished task's file gives, so the file is read plainly.
std::string ReadProcText(const std::string& _path)
{
    std::string text;
    const int fd = open(_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    close(fd);
    return text;
}

// The CPU so far of the process's GL rasteriser threads (Mesa's llvmpipe-N), from /proc.
double RasteriserCpuSeconds(pid_t _pid)
{
    double ticks = 0.0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(_pid) + "/task", error)) {
        const std::string text = ReadProcText((task.path() / "stat").string());
        const std::size_t nameStart = text.find('(');
        const std::size_t nameEnd = text.rfind(')');
        if (nameStart == std::string::npos || nameEnd == std::string::npos
            || text.compare(nameStart + 1, 8, "llvmpipe") != 0)
            continue;
        std::istringstream fields(text.substr(nameEnd + 2));
        std::string field;
        for (int index = 3; index <= 15 && fields >> field; ++index) {
            if (index >= 14)
                ticks += std::atof(field.c_str());
        }
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The resident memory of a process now; zeros once it has gone. The status file's counters
// cost no walk of the page tables, so sampling them does not slow the game.
Resident ResidentNow(pid_t _pid)
{
    Resident resident;
    std::istringstream lines(ReadProcText("/proc/" + std::to_string(_pid) + "/status"));
    std::string line;
    while (std::getline(lines, line)) {
        double kib = 0.0;
        if (std::sscanf(line.c_str(), "RssAnon: %lf", &kib) == 1)
            resident.anon = kib / 1024.0;
        else if (std::sscanf(line.c_str(), "RssFile: %lf", &kib) == 1)
            resident.file = kib / 1024.0;
        else if (std::sscanf(line.c_str(), "RssShmem: %lf", &kib) == 1)
            resident.shared = kib / 1024.0;
    }
    return resident;
}

// The pixels the game says it presented ("game: presented P of F frames, N pixels"); 0 when
// it says nothing.
double PresentedPixels(const std::string& _output)
{
    std::ifstream file(_output);
    std::string line;
    unsigned long long presents = 0, frames = 0, pixels = 0;
    while (std::getline(file, line)) {
        if (std::sscanf(line.c_str(), "game: presented %llu of %llu frames, %llu pixels", &presents, &frames, &pixels)
            == 3)
            return double(pixels);
    }
    return 0.0;
}

// The process's user and system CPU so far, from /proc; 0 when it cannot be read.
double ProcessCpuSeconds(pid_t _pid)
{
    const std::string text = ReadProcText("/proc/" + std::to_string(_pid) + "/stat");
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos)
        return 0.0;
    // After the name: state is field 3, utime and stime fields 14 and 15.
    std::istringstream fields(text.substr(nameEnd + 2));
    std::string field;
    double ticks = 0.0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index >= 14)
            ticks += std::atof(field.c_str());
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The sanitizer's options for the game: no leak check at its end. In a window the leak checker
// finds the process-wide caches of D-Bus and the input-method modules (freed by no one, some in
// libraries already unloaded, which no suppression can name), and the sanitized game would end
// every run with status 1; the game's own leaks are the headless tests' to find.
std::string SanitizerOptions()
{
    const char* options = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + std::string(options != nullptr && *options != '\0' ? options + std::string(":") : "")
           + "detect_leaks=0";
}

// The game run to its frame limit, in _home when named (else a scratch home of its own).
Run RunGame(const std::vector<std::string>& _arguments, pid_t _server, const std::filesystem::path& _home = {})
{
    std::vector<std::string> arguments = {BenchmarkGame(KELVANE_GAME)};
    arguments.insert(arguments.end(), _arguments.begin(), _arguments.end());
    const std::string output = "/tmp/window_frame_benchmark_" + std::to_string(getpid()) + ".out";
    const double serverBefore = ProcessCpuSeconds(_server);
    double raster = 0.0;
    Resident resident;
    // The threads end with the process: their last sample stands for the run.
    const auto sample = [&raster, &resident](pid_t _pid) {
        raster = std::max(raster, RasteriserCpuSeconds(_pid));
        if (const Resident now = ResidentNow(_pid); now.Total() > resident.Total())
            resident = now;
    };
    Run run{RunGameProcess(arguments, {SanitizerOptions(), "ALSOFT_DRIVERS=null"}, output, sample, _home)};
    run.rasterSeconds = raster;
    run.resident = resident;
    run.serverSeconds = ProcessCpuSeconds(_server) - serverBefore;
    run.pixels = PresentedPixels(output);
    std::remove(output.c_str());
    return run;
}

enum class Screen { Busy, Still };

// Runs the case to _opening frames and to _opening + the timed frames, and reports the difference:
// the shares are a frame's for a busy screen, a second's for a still one.
void Measure(benchmark::State& _state, Screen _screen, std::vector<std::string> _arguments, int _opening)
{
    testsupport::XvfbDisplay display(kScreen);
    if (!display.started()) {
        _state.SkipWithError(display.error().c_str());
        return;
    }
    const int frames = TimedFrames();
    _arguments.insert(_arguments.end(), {"--size", "640x1040", "--frames"});
    // The quick run opens no further than the first frames: it only checks that the game runs.
    const int opening = Amount(_opening, 10);
    std::vector<std::string> shortRun = _arguments;
    shortRun.push_back(std::to_string(opening));
    std::vector<std::string> longRun = _arguments;
    longRun.push_back(std::to_string(opening + frames));
    // One run beforehand brings the files into the page cache (the quick run's figures mean
    // nothing, so it goes without). Each run has a fresh home, so Mesa's shader cache starts
    // empty every time, as at a player's first start; a busy case's long run leaves its home for
    // the warm run after it.
    if (const Run warm = IsQuickRun() ? Run{} : RunGame(shortRun, display.pid()); !warm.failure.empty()) {
        _state.SkipWithError(warm.failure.c_str());
        return;
    }
    const bool busy = _screen == Screen::Busy;
    const std::filesystem::path kept
        = std::filesystem::temp_directory_path() / ("window_frame_home_" + std::to_string(getpid()));
    double wall = 0.0, cpu = 0.0, raster = 0.0, server = 0.0, pixels = 0.0, peak = 0.0, warmPeak = 0.0;
    Resident resident, warmResident;
    for (auto _ : _state) {
        const Run opening = RunGame(shortRun, display.pid());
        std::filesystem::remove_all(kept);
        const Run whole = RunGame(longRun, display.pid(), busy ? kept : std::filesystem::path());
        const Run warm = busy ? RunGame(longRun, display.pid(), kept) : Run{};
        std::filesystem::remove_all(kept);
        for (const Run* run : {&opening, &whole, &warm}) {
            if (!run->failure.empty()) {
                _state.SkipWithError(run->failure.c_str());
                return;
            }
        }
        const double seconds = whole.wallSeconds - opening.wallSeconds;
        _state.SetIterationTime(seconds / frames);
        wall += seconds;
        cpu += whole.cpuSeconds - opening.cpuSeconds;
        server += whole.serverSeconds - opening.serverSeconds;
        pixels += whole.pixels - opening.pixels;
        raster += whole.rasterSeconds - opening.rasterSeconds;
        peak = std::max(peak, whole.peakMb);
        if (whole.resident.Total() > resident.Total())
            resident = whole.resident;
        warmPeak = std::max(warmPeak, warm.peakMb);
        if (warm.resident.Total() > warmResident.Total())
            warmResident = warm.resident;
    }
    const double timed = double(frames) * double(_state.iterations());
    _state.counters["fps"] = timed / wall;
    _state.counters["cpu_ms"] = cpu * 1000.0 / timed;
    _state.counters["cpu_ms_s"] = cpu * 1000.0 / wall;
    _state.counters["raster_ms"] = raster * 1000.0 / timed;
    _state.counters["raster_ms_s"] = raster * 1000.0 / wall;
    _state.counters["x_ms"] = server * 1000.0 / timed;
    _state.counters["x_ms_s"] = server * 1000.0 / wall;
    _state.counters["pixels"] = pixels / timed;
    _state.counters["peak_mb"] = peak;
    _state.counters["anon_mb"] = resident.anon;
    _state.counters["file_mb"] = resident.file;
    if (busy) {
        _state.counters["warm_peak_mb"] = warmPeak;
        _state.counters["warm_anon_mb"] = warmResident.anon;
        _state.counters["warm_file_mb"] = warmResident.file;
    }
    _state.counters["frame_share"] = wall * 1000.0 / timed / kFrameBudgetMs;
    _state.counters["cpu_share"] = busy ? cpu * 1000.0 / timed / kCpuBudgetMs : cpu * 1000.0 / wall / kStillCpuBudgetMs;
    _state.counters["x_share"]
        = busy ? server * 1000.0 / timed / kServerBudgetMs : server * 1000.0 / wall / kStillServerBudgetMs;
    _state.counters["memory_share"] = peak / kMemoryBudgetMb;
}

void BM_WindowBusyLevel(benchmark::State& _state)
{
    // The first shot flies at frame 120; by 300 the board is moving. The game's clock steps one
    // period a frame, so that every run plays the same frames and two builds draw the same pixels.
    Measure(_state, Screen::Busy, {"--level", "9", "--seed", "7", "--touches", KELVANE_LEVEL_SHOTS, "--frame-clock"},
            300);
}

void BM_WindowTitle(benchmark::State& _state)
{
    // The title's buttons are in by frame 250.
    Measure(_state, Screen::Still, {}, 300);
}

void BM_WindowPopup(benchmark::State& _state)
{
    // Play offline at frame 260 opens the "No connection" popup, settled by 400.
    Measure(_state, Screen::Still, {"--touches", KELVANE_TITLE_POPUP}, 400);
}

void BM_WindowMap(benchmark::State& _state)
{
    // The map opens about frame 490 and has settled by 700.
    Measure(_state, Screen::Still, {"--touches", KELVANE_TITLE_TO_MAP}, 700);
}

BENCHMARK(BM_WindowBusyLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WindowTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WindowPopup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WindowMap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
