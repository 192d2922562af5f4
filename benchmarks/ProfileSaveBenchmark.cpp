// Saving and loading a large player profile (450 levels of map progress, 100
// events in the event records, a few sessions' transactions and the other records
// filled) through its scrambled save file,
// against the floor of the same work: jsoncpp writing and parsing the profile's
// JSON text alone. The budget is 5 ms for each of save and load. A save is
// crash-safe, so its time includes syncing the file and its folder to disk.
#include "engine/IO/PlatformFile.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/model/WorldDataModel.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace Kelvane::Fizzgrove;

constexpr uint32_t kLevels = 450;
constexpr uint32_t kLevelsPerArea = 15;

struct Setup {
    Setup()
    {
        folder = std::filesystem::temp_directory_path() / ("kelvane-profile-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const Kelvane::Engine::String path((folder.string() + "/").c_str());
        Kelvane::Engine::Platform::File::SetFolders(path, path, path);
        for (uint32_t level = 1; level <= kLevels; ++level)
            world.GetMap(1)->AddLevel(level, (level - 1) / kLevelsPerArea + 1);
        player = std::make_unique<TQNPlayer>(world);
        Fill(*player);
    }
    ~Setup() { std::filesystem::remove_all(folder); }

    static void Fill(TQNPlayer& _player)
    {
        WorldProgress& progress = _player.GetWorldProgress();
        for (uint32_t level = 1; level <= kLevels; ++level) {
            progress.SetLevelLocked(1, level, false);
            progress.SetStars(1, level, 1 + level % 3);
            progress.SetScore(1, level, 1000 + level * 37);
            progress.GetMapProgress(1)->GetLevelProgress(level)->numWins = level % 5;
        }
        for (uint32_t area = 1; area <= kLevels / kLevelsPerArea; ++area)
            progress.SetAreaStatus(1, area, 2);
        EventSaveDataService& events = _player.GetEventSaveDataService();
        const auto& kinds = EventSaveDataService::GetKnownKinds();
        for (uint32_t event = 0; event < 100; ++event) {
            const char* kind = kinds[event % kinds.size()];
            events.BeginEvent(kind, 1000 + event);
            events.MarkEventStarted(kind, 1000 + event);
            events.MarkEventCompleted(kind, 1000 + event);
            events.AddRewardTierCollected(kind, int32_t(event % 4));
        }
        for (int32_t i = 0; i < 5; ++i)
            _player.AddPendingEventReward(1 + i, "gold", 10, i);
        for (int32_t i = 0; i < 60; ++i) {
            _player.AddTokens("bench", 10, true);
            _player.GetPowerups().AddPowerup("", 5 + i % 4, 1, true);
            _player.IncrementStat(i % 60, 1);
            _player.AddDailyStat(DailyChallengesSaveData::eChallenge(1 + i % 58), 1);
        }
        for (int32_t character = 0; character < CharacterStats::kCharacterCount; ++character)
            _player.AddLevelsComplete(character, 3);
    }

    std::filesystem::path folder;
    WorldDataModel world;
    std::unique_ptr<TQNPlayer> player;
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

std::string Text(const Json::Value& _json)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, _json);
}

void BM_SaveLargeProfile(benchmark::State& _state)
{
    Setup& setup = Shared();
    for (auto _ : _state)
        benchmark::DoNotOptimize(setup.player->Save());
    Json::Value json;
    setup.player->Serialise(json);
    _state.counters["json_bytes"] = double(Text(json).size());
}
BENCHMARK(BM_SaveLargeProfile)->Unit(benchmark::kMillisecond);

void BM_LoadLargeProfile(benchmark::State& _state)
{
    Setup& setup = Shared();
    setup.player->Save();
    TQNPlayer loaded(setup.world);
    for (auto _ : _state) {
        loaded.Load();
        benchmark::DoNotOptimize(loaded.GetLoadState());
    }
    if (loaded.GetLoadState() != TQNPlayer::kLoaded)
        _state.SkipWithError("the profile did not load");
}
BENCHMARK(BM_LoadLargeProfile)->Unit(benchmark::kMillisecond);

// The floor: jsoncpp writing and reading the same JSON, with no records and no file.
void BM_ProfileJsonOnly(benchmark::State& _state)
{
    Json::Value json;
    Shared().player->Serialise(json);
    for (auto _ : _state) {
        const std::string text = Text(json);
        Json::Value parsed;
        std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        reader->parse(text.data(), text.data() + text.size(), &parsed, nullptr);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_ProfileJsonOnly)->Unit(benchmark::kMillisecond);

} // namespace
