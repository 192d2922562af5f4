// The fonts' load at start-up: the English fonts file of the built bundle registered
// and dropped again, read from its baked form, against the reference of the same fonts
// parsed from the fonts file's text (the load of a start before the fonts were baked).
// The reported time is the baked load; the counters give the text's time and the ratio.
#include "engine/Graphics/FontRegistry.h"
#include "engine/IO/tests/TempFolders.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace {

using namespace Kelvane;
using Clock = std::chrono::steady_clock;

double LoadMilliseconds(const char* _file)
{
    const auto start = Clock::now();
    const bool loaded = Engine::LoadFonts(Engine::GetFontMap(), _file);
    const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    Engine::DestroyFontMap();
    return loaded ? milliseconds : -1.0;
}

void BM_EnglishFontsLoad(benchmark::State& _state)
{
    Engine::Testing::TempFolders folders;
    const std::filesystem::path bundle(KELVANE_BUNDLE);
    // "baked" has its baked form beside it; "text" only the text.
    std::filesystem::copy_file(bundle / "fonts_EN.json", folders.Bundle() / "baked.json");
    std::filesystem::copy_file(bundle / "fonts_EN.fontset", folders.Bundle() / "baked.fontset");
    std::filesystem::copy_file(bundle / "fonts_EN.json", folders.Bundle() / "text.json");
    double baked = 0.0;
    double text = 0.0;
    for (auto _ : _state) {
        const double bakedMs = LoadMilliseconds("baked.json");
        const double textMs = LoadMilliseconds("text.json");
        if (bakedMs < 0.0 || textMs < 0.0) {
            _state.SkipWithError("the bundle's English fonts do not load");
            return;
        }
        _state.SetIterationTime(bakedMs / 1000.0);
        baked += bakedMs;
        text += textMs;
    }
    _state.counters["text_ms"] = text / double(_state.iterations());
    _state.counters["ratio"] = text > 0.0 ? baked / text : 0.0;
}

BENCHMARK(BM_EnglishFontsLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
