// Engine strings against std::string on the work names and keys do: copying
// short texts (asset-name sized: past std::string's small buffer, inside the
// engine string's), counting the code points of UTF-8 text again and again,
// and building a text by appending code points. Each iteration times both on
// the same input; the reported time is the engine string's, and the counters
// give std::string's time and the ratio engine / std::string.
#include "engine/Core/String.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Kelvane::Engine::String;
using Clock = std::chrono::steady_clock;

constexpr int kTexts = 10000;

std::vector<std::string> MakeTexts(const char* _stem)
{
    std::vector<std::string> texts;
    for (int i = 0; i < kTexts; ++i)
        texts.push_back(_stem + std::to_string(i));
    return texts;
}

// Code points of UTF-8 text: bytes that do not continue a sequence.
size_t CountCodePoints(const std::string& _text)
{
    size_t count = 0;
    for (char byte : _text)
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
}

template <typename Engine, typename Reference>
void Compare(benchmark::State& _state, Engine _engine, Reference _reference)
{
    double engineSeconds = 0, referenceSeconds = 0;
    for (auto _ : _state) {
        const auto start = Clock::now();
        _engine();
        const auto middle = Clock::now();
        _reference();
        const auto end = Clock::now();
        const double engine = std::chrono::duration<double>(middle - start).count();
        engineSeconds += engine;
        referenceSeconds += std::chrono::duration<double>(end - middle).count();
        _state.SetIterationTime(engine);
    }
    _state.counters["std_ms"] = referenceSeconds * 1000 / static_cast<double>(_state.iterations());
    _state.counters["ratio"] = engineSeconds / referenceSeconds;
}

void CopyShortTexts(benchmark::State& _state)
{
    const std::vector<std::string> source = MakeTexts("textures/ui/button_pressed_");
    std::vector<String> engineSource;
    engineSource.reserve(source.size());
    for (const std::string& text : source)
        engineSource.emplace_back(text.c_str());
    Compare(
        _state,
        [&] {
            for (const String& text : engineSource) {
                String copy(text);
                benchmark::DoNotOptimize(copy.CStr());
            }
        },
        [&] {
            for (const std::string& text : source) {
                std::string copy(text);
                benchmark::DoNotOptimize(copy.data());
            }
        });
}

void CountCharactersRepeatedly(benchmark::State& _state)
{
    const std::string text = "Gl\xC3\xBC" "ckwunsch! \xE2\x82\xAC 100 \xE2\x80\x94 Niveau abgeschlossen, weiter so";
    const String engineText(text.c_str());
    Compare(
        _state,
        [&] {
            for (int i = 0; i < kTexts; ++i)
                benchmark::DoNotOptimize(engineText.NumChars());
        },
        [&] {
            for (int i = 0; i < kTexts; ++i) {
                benchmark::DoNotOptimize(text);
                benchmark::DoNotOptimize(CountCodePoints(text));
            }
        });
}

void AppendCodePoints(benchmark::State& _state)
{
    Compare(
        _state,
        [&] {
            String text;
            for (int i = 0; i < kTexts; ++i)
                text.AppendChar(i % 2 != 0 ? 0xE9u : uint32_t('a'));
            benchmark::DoNotOptimize(text.CStr());
        },
        [&] {
            std::string text;
            for (int i = 0; i < kTexts; ++i)
                text += i % 2 != 0 ? "\xC3\xA9" : "a";
            benchmark::DoNotOptimize(text.data());
        });
}

} // namespace

BENCHMARK(CopyShortTexts)->UseManualTime();
BENCHMARK(CountCharactersRepeatedly)->UseManualTime();
BENCHMARK(AppendCodePoints)->UseManualTime();
