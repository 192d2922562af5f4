// One "level_end" event built by the client analytics, with its 21 common parameters read
// from the profile, its 55 own statistics read by id and the remote override looked up,
// beside the floor of the same work: a plain record of the same 76 key and value texts.
// The event is switched off by the override, so the file and the kit's queue are left out:
// they are the delivery's cost, not the builder's. The budget is twice the floor.
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/IO/PlatformFile.h"
#include "source/map/ProgressLogic.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Parameters = ClientSideAnalytics::Parameters;

struct Setup {
    Setup()
    {
        folder = std::filesystem::temp_directory_path() / ("kelvane-analytics-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const Engine::String path((folder.string() + "/").c_str());
        Engine::Platform::File::SetFolders(path, path, path);
        std::ofstream(folder / "remoteSettings.default") << R"({"updatedAt": 1})";
        auto* settings = new Crosslane_Legacy::RemoteSettingsService("remoteSettings.default", "remotesettings.dat");
        Crosslane_Legacy::ServiceManager::GetInstance()->AddService(settings);
        ProgressLogic::GetInstance().GetPlayer();
        for (uint32_t id = 0; id <= 60; ++id) {
            numbers[id] = int32_t(id * 37);
            texts[id] = "summary_win_screen";
        }
        std::ofstream(folder / "remoteSettings.default")
            << R"({"updatedAt": 2, "analytics": {"overrides": {"level_end": false}}})";
        settings->Load();
    }
    ~Setup()
    {
        Crosslane_Legacy::ServiceManager::DestroyInstance();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    std::map<uint32_t, int32_t> numbers;
    std::map<uint32_t, Engine::String> texts;
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void BM_LevelEndBuilt(benchmark::State& _state)
{
    Setup& setup = Shared();
    ClientSideAnalytics& analytics = ClientSideAnalytics::GetInstance();
    const auto number = [&setup](uint32_t _id) { return setup.numbers.at(_id); };
    const auto text = [&setup](uint32_t _id) { return setup.texts.at(_id); };
    for (auto _ : _state)
        analytics.LevelEnd(number, text);
}
BENCHMARK(BM_LevelEndBuilt);

void BM_PlainRecordOf76Texts(benchmark::State& _state)
{
    Setup& setup = Shared();
    for (auto _ : _state) {
        Parameters record;
        record.reserve(76);
        for (int i = 0; i < 21; ++i)
            record.emplace_back("common_" + std::to_string(i), std::to_string(i * 1000));
        for (const auto& [id, value] : setup.numbers) {
            if (record.size() == 76)
                break;
            record.emplace_back("statistic", std::to_string(value));
        }
        benchmark::DoNotOptimize(record.data());
    }
}
BENCHMARK(BM_PlainRecordOf76Texts);

} // namespace
