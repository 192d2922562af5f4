// Loading the cross-promotion art against the 50 ms load budget: "cross_promo.dz" in the
// caches, as a download leaves it, holding a sheet description of three sheets and their
// PNG pictures (512 x 256, 256 x 256 and 256 x 128, gradients over noise, so decoding them
// is real work), mounted through the archive layer and its sheet and textures loaded
// through the application's cross-promotion texture manager, as the map does. Between
// rounds, untimed, the textures are released and the archive unmounted. The reference
// mounts the same archive and reads the same files whole without decoding them (files_kib:
// their size). Wall time (the load may wait on the disk); counters: median_ms and
// budget_share (median / 50 ms).
#include "benchmarks/QuickRun.h"
#include "engine/Application/tests/WindowlessApplication.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Collections/ByteArray.h"
#include "engine/IO/File.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Quarn/ArchiveManager.h"
#include "source/game/base/GameHelper.h"
#include "source/network/CrossPromo/CrossPromoTextureManager.h"
#include "tools/content/DzWriter.h"
#include "tools/content/ImageFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Kelvane;
using Kelvane::Fizzgrove::CrossPromoTextureManager;
using Kelvane::Fizzgrove::GameHelper;
using Clock = std::chrono::steady_clock;

constexpr double kBudgetMs = 50.0;
constexpr int kRepetitions = 5;
constexpr const char* kArchive = "locale/EN/dlc/archives/cross_promo.dz";
constexpr const char* kMountedArchive = "cache://locale/EN/dlc/archives/cross_promo.dz";

struct Picture {
    const char* file;
    uint32_t width;
    uint32_t height;
};
constexpr Picture kPictures[] = {
    {"CrossPromo_Buttons.png", 512, 256}, {"CrossPromo_Banner.png", 256, 256}, {"CrossPromo_Icons.png", 256, 128}};

std::vector<uint8_t> EncodedPicture(const Picture& _picture, uint32_t _seed)
{
    Tools::Image image(_picture.width, _picture.height, 4);
    std::mt19937 noise(_seed);
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            uint8_t* pixel = image.At(x, y);
            pixel[0] = uint8_t(x * 255 / image.width + noise() % 16);
            pixel[1] = uint8_t(y * 255 / image.height + noise() % 16);
            pixel[2] = uint8_t((x + y) + noise() % 16);
            pixel[3] = 255;
        }
    }
    std::vector<uint8_t> png;
    std::string error;
    Tools::EncodePng(image, png, error);
    return png;
}

// Each picture a sheet of four frames in a row, the first one the HUD button's.
std::string SheetDescription()
{
    std::string sheets;
    int frameNumber = 0;
    for (const Picture& picture : kPictures) {
        std::string frames;
        const uint32_t w = picture.width / 4;
        for (uint32_t i = 0; i < 4; ++i, ++frameNumber) {
            const std::string name = frameNumber == 0 ? "CROSS_PROMO_AD_BUTTON" : "CROSS_PROMO_" + std::to_string(frameNumber);
            frames += std::string(frames.empty() ? "" : ", ") + R"({"filename": ")" + name + R"(", "frame": {"x": )"
                      + std::to_string(i * w) + R"(, "y": 0, "w": )" + std::to_string(w) + R"(, "h": )"
                      + std::to_string(picture.height) + "}}";
        }
        sheets += std::string(sheets.empty() ? "" : ", ") + R"({"meta": {"image": ")" + picture.file
                  + R"(", "format": "PNG", "version": "1", "scale": 1, "size": {"w": )" + std::to_string(picture.width)
                  + R"(, "h": )" + std::to_string(picture.height) + "}}, \"frames\": [" + frames + "]}";
    }
    return R"({"spriteSheets": [)" + sheets + "]}";
}

// The caches with the archive, an application with the texture manager, and a GL context.
class CrossPromoFixture {
public:
    bool Open(benchmark::State& _state)
    {
        if (Engine::Testing::GetHeadlessView() == nullptr) {
            _state.SkipWithError("no offscreen GL context");
            return false;
        }
        m_app.AddComponent(m_manager);
        Tools::DzWriter writer;
        const std::string sheet = SheetDescription();
        bool added = writer.AddFile(CrossPromoTextureManager::kSheetFile, {sheet.begin(), sheet.end()});
        uint32_t seed = 1;
        for (const Picture& picture : kPictures)
            added = added && writer.AddFile(picture.file, EncodedPicture(picture, seed++));
        const std::filesystem::path archive = m_folders.Caches() / kArchive;
        std::filesystem::create_directories(archive.parent_path());
        std::string error;
        if (!added || !writer.Write(archive, error)) {
            _state.SkipWithError(("the archive was not written: " + error).c_str());
            return false;
        }
        return true;
    }
    bool Unmount() { return Engine::Quarn::ArchiveManager::RemoveArchive(kMountedArchive) == 0; }
    CrossPromoTextureManager& Manager() { return *m_manager; }

private:
    Engine::Testing::TempFolders m_folders;
    Engine::Testing::WindowlessApplication m_app{"CrossPromoLoadBenchmark"};
    CrossPromoTextureManager* m_manager = new CrossPromoTextureManager();
};

template <typename Load, typename Release>
void RunLoads(benchmark::State& _state, Load _load, Release _release)
{
    std::vector<double> ms;
    for (auto _ : _state) {
        const auto start = Clock::now();
        const bool loaded = _load();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        _state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000.0);
        if (!loaded || !_release()) {
            _state.SkipWithError("a load or its release failed");
            return;
        }
    }
    if (ms.empty())
        return;
    std::nth_element(ms.begin(), ms.begin() + std::ptrdiff_t(ms.size() / 2), ms.end());
    _state.counters["median_ms"] = ms[ms.size() / 2];
    _state.counters["budget_share"] = ms[ms.size() / 2] / kBudgetMs;
}

void BM_MountAndLoadCrossPromoArt(benchmark::State& _state)
{
    CrossPromoFixture fixture;
    if (!fixture.Open(_state))
        return;
    const auto load = [&] {
        if (!GameHelper::LoadCrossPromoTextures())
            return false;
        for (const Picture& picture : kPictures) {
            const Fizzgrove::CrossPromoTexture* texture = fixture.Manager().FindTexture(picture.file);
            if (texture == nullptr || texture->GetTexture() == nullptr)
                return false;
        }
        return fixture.Manager().FindRegion("CROSS_PROMO_AD_BUTTON") != nullptr;
    };
    RunLoads(_state, load, [&] { return GameHelper::UnloadCrossPromoTextures() && fixture.Unmount(); });
}
BENCHMARK(BM_MountAndLoadCrossPromoArt)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

// The reference: the same archive mounted and its files read whole, nothing decoded.
void BM_MountAndReadCrossPromoFiles(benchmark::State& _state)
{
    CrossPromoFixture fixture;
    if (!fixture.Open(_state))
        return;
    size_t bytes = 0;
    const auto read = [&bytes] {
        if (!GameHelper::MountCrossPromoArchive())
            return false;
        bytes = 0;
        std::vector<const char*> files = {CrossPromoTextureManager::kSheetFile};
        for (const Picture& picture : kPictures)
            files.push_back(picture.file);
        for (const char* file : files) {
            const std::unique_ptr<Engine::ByteArray> data(Engine::File(file).ReadAll());
            if (!data)
                return false;
            bytes += data->GetCount();
        }
        benchmark::DoNotOptimize(bytes);
        return true;
    };
    RunLoads(_state, read, [&] { return fixture.Unmount(); });
    _state.counters["files_kib"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_MountAndReadCrossPromoFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

} // namespace
