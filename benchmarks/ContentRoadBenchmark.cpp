// The content road's share of a frame and the check of a downloaded archive.
// BM_ContentRoadFrame: the per-frame update of the downloader and of both pack
// managers with 50 general packs and 164 map-area packs all on their way (one
// download running, the others waiting), against the budget of 2% of a 1.5 ms
// frame. BM_ArchiveCrc: the CRC-32 of a 50 MB archive file as verification
// computes it, beside zlib's crc32 over the same file read whole, in the same run.
#include "benchmarks/QuickRun.h"
#include "crosslane/ConnectivityServiceIOS.h"
#include "crosslane/Hivelet/HiveletAssetsServiceCpp.h"
#include "crosslane/ServiceManager.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/map/model/ArchiveManager.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/GameDownloader.h"
#include "source/map/model/MapDLCManager.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace Kelvane::Fizzgrove;
using Kelvane::Crosslane_Legacy::ServiceManager;
using Kelvane::Engine::Testing::TempFolders;
using Clock = std::chrono::steady_clock;

constexpr int kGeneralPacks = 50;
constexpr int kAreaPacks = 164;
// 1500 us times 0.02 gives 30 us, the divisor of the frame benchmark's ratio counter.
constexpr double kFrameBudgetUs = 1500.0 * 0.02;
constexpr std::size_t kArchiveBytes = 50u * 1000u * 1000u;

// Builds the JSON pack list by hand. With the prefix "dlc_bench_", the first entry has
// "dlc_bench_00001.dz" as both name and id; with _areas set it also carries "areaId": 1, counting
// from 1 like the names. The names must fit the 48-byte buffer, since snprintf cuts longer ones
// short.
std::string PackList(const char* _prefix, int _count, bool _areas)
{
    std::string list = R"({"dlc": [)";
    for (int i = 1; i <= _count; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "%s%05d.dz", _prefix, i);
        list += std::string(i > 1 ? "," : "") + R"({"name": ")" + name + R"(", "id": ")" + name + "\""
            + (_areas ? R"(, "areaId": )" + std::to_string(i) : std::string()) + "}";
    }
    return list + "]}";
}

void BM_ContentRoadFrame(benchmark::State& _state)
{
    ::setenv("KELVANE_REACHABILITY", "wifi", 1);
    ::setenv("KELVANE_CACHE_FREE_BYTES", "1000000000", 1);
    TempFolders folders;
    TempFolders::Put(folders.Bundle() / "locale/EN/dlc/dlc.dat", PackList("dlc_bench_", kGeneralPacks, false));
    TempFolders::Put(folders.Bundle() / "locale/EN/dlc/dlc_map.dat", PackList("dlc_map_area_", kAreaPacks, true));
    // The services go into the registry as raw pointers that this function keeps using but never
    // deletes; DestroyInstance at the end is its only teardown.
    ServiceManager& registry = *ServiceManager::GetInstance();
    auto* connectivity = new Kelvane::Crosslane_Legacy::ConnectivityServiceIOS();
    registry.AddService(connectivity);
    auto* assets = new Kelvane::Crosslane_Legacy::Hivelet::HiveletAssetsServiceCpp();
    registry.AddService(assets);
    auto* downloader = new GameDownloader();
    registry.AddService(downloader);
    auto* archives = new ArchiveManager();
    registry.AddService(archives);
    auto* packs = new DLCManager(downloader, connectivity, archives, "dlc.dat", "cache://archives/", true);
    registry.AddService(packs);
    auto* areas = new MapDLCManager(downloader, connectivity, archives, "cache://archives/map/");
    registry.AddService(areas);
    packs->Initialise();
    areas->Initialise();
    // The casts give both list elements one type; a braced list mixing DLCManager* and
    // MapDLCManager* would not compile.
    for (const DLCManager* manager : {static_cast<DLCManager*>(packs), static_cast<DLCManager*>(areas)}) {
        for (const auto& [key, pack] : manager->GetPackTable())
            assets->RegisterAsset(pack->m_kind, pack->m_fileName, pack->m_path);
    }
    downloader->Start(false);
    downloader->SetAssetsServiceReady(true);
    archives->AttachManagers(packs, areas);
    packs->VerifyArchives();
    areas->VerifyArchives();
    packs->Resume();
    areas->Resume();
    packs->QueueDownloads(1);
    areas->QueueDownloads(0);
    // Every pack handed to the downloader; its first download runs from here on.
    packs->update(16);
    areas->update(16);
    downloader->update(16);
    // Stops the run if the setup left the downloader idle or any general pack outside the
    // downloading state, as the loop would then time a cheaper frame. The area packs are not
    // counted here.
    if (!downloader->HasWork() || packs->GetList(DLCManager::ePackState_Downloading).size() != kGeneralPacks)
        std::abort();

    double seconds = 0.0;
    int64_t frames = 0;
    for (auto _ : _state) {
        const Clock::time_point start = Clock::now();
        downloader->update(16);
        packs->update(16);
        areas->update(16);
        const double frame = std::chrono::duration<double>(Clock::now() - start).count();
        // The benchmark is registered with manual time, so this value is the time reported for the
        // iteration.
        _state.SetIterationTime(frame);
        seconds += frame;
        ++frames;
    }
    // The mean over this run's frames: 1000 frames in 0.012 s give 12 us, and so a ratio of 12 /
    // 30 = 0.4. A ratio above 1 is over budget.
    const double perFrameUs = seconds * 1e6 / double(frames);
    _state.counters["per_frame_us"] = perFrameUs;
    _state.counters["budget_us"] = kFrameBudgetUs;
    _state.counters["ratio"] = perFrameUs / kFrameBudgetUs;
    // The function runs again for each repetition and adds its services anew, so the singleton
    // must not outlive the run.
    ServiceManager::DestroyInstance();
}

void BM_ArchiveCrc(benchmark::State& _state)
{
    TempFolders folders;
    std::string bytes(kArchiveBytes, '\0');
    // A fixed seed makes the archive's bytes the same in every run. The multiplication wraps
    // modulo 2^32, and the top byte is taken because the low bits of such a generator repeat after
    // short periods.
    uint32_t seed = 12345;
    for (char& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = char(seed >> 24);
    }
    TempFolders::Put(folders.Caches() / "archive.dat", bytes);
    const std::string path = (folders.Caches() / "archive.dat").string();
    double oursSeconds = 0.0;
    double referenceSeconds = 0.0;
    for (auto _ : _state) {
        const Clock::time_point start = Clock::now();
        const uint32_t ours = Kelvane::Engine::FileUtils::GetFileCrc32("cache://archive.dat");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Only our checksum's time is reported as the iteration; zlib's reaches the counters
        // alone.
        _state.SetIterationTime(seconds);
        oursSeconds += seconds;

        // The reference's clock also covers opening the file, allocating the buffer and reading
        // into it, not just the checksum.
        const Clock::time_point referenceStart = Clock::now();
        std::ifstream in(path, std::ios::binary);
        std::string read(kArchiveBytes, '\0');
        in.read(read.data(), std::streamsize(read.size()));
        const uLong reference = crc32(0L, reinterpret_cast<const Bytef*>(read.data()), uInt(read.size()));
        referenceSeconds += std::chrono::duration<double>(Clock::now() - referenceStart).count();
        // A short read would leave zeros at the buffer's end, so it too would normally show up
        // here as a mismatch.
        if (ours != reference)
            std::abort();
    }
    const double iterations = double(_state.iterations());
    _state.counters["ours_ms"] = oursSeconds * 1e3 / iterations;
    _state.counters["zlib_ms"] = referenceSeconds * 1e3 / iterations;
    // Both sums cover the same iterations, so their quotient equals that of the means; above 1,
    // ours is the slower.
    _state.counters["ratio"] = oursSeconds / referenceSeconds;
}

} // namespace

BENCHMARK(BM_ContentRoadFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(3))
    ->ReportAggregatesOnly(true);
// The iteration count is set here, so the library does not search for one by rerunning the
// function and rewriting the 50 MB file.
BENCHMARK(BM_ArchiveCrc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs(5));
