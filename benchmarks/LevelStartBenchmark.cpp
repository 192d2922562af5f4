// What a level's start asks of the characters and sounds, from the built bundle at asset
// scale 2: the level's sound effects and groups (LoadLevelSounds), then the character
// manager with its bird view (every animation registered), voice set and bubble spawner.
// The packs are loaded beforehand (the pack-load benchmark measures them); each round
// unloads what it registered, untimed. The share of the 50 ms level-load budget this part
// may take is 15 ms; the reference reads the same sound files' bytes only.
#include "benchmarks/QuickRun.h"
#include "assets/tests/BundleApplication.h"
#include "assets/tests/BundleTesting.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Scenegraph/Node.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/audio/AudioManager.h"
#include "source/audio/SoundTables.h"
#include "source/game/actors/CharacterManager.h"
#include "source/state/AppToggles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

constexpr double kBudgetMs = 15.0;
constexpr int32_t kThudo = 10;
constexpr int32_t kJungle = 1;

struct Level : ICharacterManagerCB {
    void OnBubbleArrived() override {}
    void OnQueueSettled() override {}
    bool IsPlayerAiming() override { return false; }
    bool IsAngerMeterFull() override { return false; }
};

bool OpenBundle()
{
    AudioKit::Tests::UseWaveOutput();
    if (Content::Testing::BundleAssets() == nullptr)
        return false;
    for (const char* pack : {"Objective_ClearTop", "Background_Jungle", "Bird_Thudo"})
        Content::Testing::LoadBundlePack(pack);
    return true;
}

// The level-load effects that the manager's construction did not register.
std::vector<int32_t> LevelOnlySounds()
{
    std::vector<int32_t> ids;
    for (const SoundTables::Effect& effect : SoundTables::Effects()) {
        if (effect.when == SoundTables::kLevel)
            ids.push_back(effect.id);
    }
    return ids;
}

void ReportBudget(benchmark::State& _state, std::chrono::steady_clock::duration _total)
{
    const double milliseconds = std::chrono::duration<double, std::milli>(_total).count();
    _state.counters["budget_share"] = _state.iterations() == 0 ? 0.0 : milliseconds / double(_state.iterations()) / kBudgetMs;
}

void BM_LevelStartCharacterAndSounds(benchmark::State& _state)
{
    if (!OpenBundle()) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    GetAppToggles().showSpineBirds = false;
    AudioManager& audio = AudioManager::GetInstance();
    const std::vector<int32_t> levelSounds = LevelOnlySounds();
    Engine::SharedPtr<Engine::Node> root(new Engine::Node());
    Level level;
    std::chrono::steady_clock::duration total{};
    for (auto _ : _state) {
        const auto start = std::chrono::steady_clock::now();
        audio.LoadLevelSounds();
        auto manager = std::make_unique<CharacterManager>(root.Get(), &level, kThudo, kJungle);
        total += std::chrono::steady_clock::now() - start;
        _state.PauseTiming();
        manager->DetachView();
        manager.reset();
        for (const int32_t id : levelSounds)
            audio.UnloadSound(id);
        _state.ResumeTiming();
    }
    ReportBudget(_state, total);
}
BENCHMARK(BM_LevelStartCharacterAndSounds)->Unit(benchmark::kMillisecond)->Repetitions(Runs(5))->ReportAggregatesOnly(true);

// The reference: the bytes of the same level sounds and voice files, read from disk.
void BM_ReadTheSameSoundFiles(benchmark::State& _state)
{
    std::vector<std::string> paths;
    for (const SoundTables::Effect& effect : SoundTables::Effects()) {
        if (effect.when & SoundTables::kLevel)
            paths.push_back(Content::Testing::BundlePath(std::string("audio/sfx/") + effect.name + ".wav"));
    }
    for (const char* voice : {"thudo_aim_01", "thudo_aim_02", "thudo_aim_03", "thudo_win1_01", "thudo_win1_02",
                              "thudo_win2_01", "thudo_win2_02", "thudo_lose3_01", "thudo_lose3_02", "thudo_lose1_01",
                              "thudo_lose1_02", "thudo_lose2_01", "thudo_lose2_02", "thudo_special_01",
                              "thudo_special_02"})
        paths.push_back(Content::Testing::BundlePath(std::string("audio/characters/thudo/") + voice + ".wav"));
    size_t bytes = 0;
    for (auto _ : _state) {
        for (const std::string& path : paths) {
            std::ifstream in(path, std::ios::binary);
            bytes += std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()).size();
        }
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_ReadTheSameSoundFiles)->Unit(benchmark::kMillisecond)->Repetitions(Runs(5))->ReportAggregatesOnly(true);

} // namespace
