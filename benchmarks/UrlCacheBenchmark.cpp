// 200 cached pictures served by the kit's image cache (LoadCached: open, header
// check, read), beside reading the same files whole with the engine's file API in
// the same run. The reported time is the cache's; the counters give the file API's
// time, the ratio cache / file API (target: within 1.2) and the share of the cache's
// time that goes to naming the 200 files (escaping and MD5).
#include "crosslane/HttpRequestService.h"
#include "crosslane/UrlImageCacheService.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/tests/TempFolders.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Kelvane::Crosslane_Legacy::UrlImageCacheService;

constexpr int kPictures = 200;
constexpr std::size_t kPictureBytes = 12 * 1024; // a profile picture
constexpr const char* kPrefix = "cache://fbcache";

double Seconds(Clock::time_point _start, Clock::time_point _end)
{
    return std::chrono::duration<double>(_end - _start).count();
}

// The cached form: saved time and length, little-endian, then the bytes.
std::string CachedFile(uint32_t _savedTime, const std::string& _bytes)
{
    std::string file(8, '\0');
    for (int i = 0; i < 4; ++i) {
        file[std::size_t(i)] = char(_savedTime >> (8 * i));
        file[std::size_t(4 + i)] = char(uint32_t(_bytes.size()) >> (8 * i));
    }
    return file + _bytes;
}

void BM_LoadCachedPictures(benchmark::State& _state)
{
    Kelvane::Engine::Testing::TempFolders folders;
    Kelvane::Crosslane_Legacy::HttpRequestService http(1);
    UrlImageCacheService cache(&http, "/");
    std::vector<std::string> urls;
    std::vector<std::string> paths;
    for (int i = 0; i < kPictures; ++i) {
        urls.push_back("https://graph.example/" + std::to_string(1000 + i) + "/picture?type=large");
        paths.push_back(std::string(kPrefix) + cache.GetCacheFileName(urls.back()));
        const std::string bytes(kPictureBytes, char('a' + i % 26));
        Kelvane::Engine::Testing::TempFolders::Put(folders.Caches() / ("fbcache" + cache.GetCacheFileName(urls.back())),
                                                   CachedFile(1700000000u + uint32_t(i), bytes));
    }
    double cacheTotal = 0;
    double fileTotal = 0;
    std::size_t read = 0;
    for (auto _ : _state) {
        const Clock::time_point start = Clock::now();
        for (const std::string& url : urls) {
            std::string bytes;
            uint32_t savedTime = 0;
            if (!cache.LoadCached(url, bytes, kPrefix, savedTime))
                std::abort();
            read += bytes.size();
        }
        const Clock::time_point middle = Clock::now();
        for (const std::string& path : paths) {
            char* buffer = nullptr;
            std::size_t size = 0;
            if (!Kelvane::Engine::FileUtils::ReadFile(path, buffer, size))
                std::abort();
            read += size;
            delete[] buffer;
        }
        const Clock::time_point end = Clock::now();
        const double cached = Seconds(start, middle);
        _state.SetIterationTime(cached);
        cacheTotal += cached;
        fileTotal += Seconds(middle, end);
    }
    const Clock::time_point namingStart = Clock::now();
    constexpr int kNamingRounds = 100;
    for (int round = 0; round < kNamingRounds; ++round)
        for (const std::string& url : urls)
            read += cache.GetCacheFileName(url).size();
    _state.counters["names_ms"] = Seconds(namingStart, Clock::now()) * 1000 / kNamingRounds;
    benchmark::DoNotOptimize(read);
    _state.counters["file_api_ms"] = fileTotal * 1000 / double(_state.iterations());
    _state.counters["ratio"] = cacheTotal / fileTotal;
}
BENCHMARK(BM_LoadCachedPictures)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
