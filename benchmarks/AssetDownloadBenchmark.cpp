// A 20 MB asset loaded through the asset service from the local backend's content
// server on loopback (downloaded, its size and MD5 checked, moved into place),
// against plain libcurl writing the same file to disk. The backend runs as its own
// program. Counters: megabytes per second for each and the ratio of the times
// (ours / libcurl).
#include "benchmarks/BenchmarkSession.h"
#include "benchmarks/QuickRun.h"
#include "tarnel/modules/io/AppDataFileSystem.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/io/tests/TempFolder.h"
#include "tarnel/modules/pf/DataFolder.h"
#include "testsupport/LocalBackendServer.h"
#include "zcs/assets/Assets.h"
#include "zcs/core/HostHooks.h"
#include "zcs/session/Session.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// 256 KB in the quick run.
const std::size_t kAssetSize = Amount<std::size_t>(20 * 1024 * 1024, 256 * 1024);

// The backend program with the asset uploaded, the files' folder and a session of
// one of the backend's players, made once.
struct Setup {
    TempFolder folder;
    testsupport::LocalBackendServer backend{LOCAL_BACKEND_PROGRAM, testsupport::LocalBackendServer::Transport::Http};
    std::shared_ptr<zcs::Session> session;
    std::string url;

    Setup()
    {
        io::setAppDataPath(folder.path());
        pf::setDataFolder(folder / "data");
        if (!backend.start())
            std::abort();
        std::mt19937 generator(1);
        std::string bytes(kAssetSize, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(generator());
        const std::optional<std::string> path = backend.putAsset("big", bytes);
        if (!path)
            std::abort();
        url = backend.baseUrl() + *path;
        session = restoredBenchmarkSession(backend);
    }
};

Setup& setup()
{
    static Setup* const instance = new Setup;
    return *instance;
}

void loadThroughService(zcs::Assets& _assets)
{
    // No local copy: every round downloads.
    if (io::AppDataFileSystem::exists("assets_service"))
        io::AppDataFileSystem::remove("assets_service");
    bool done = false;
    _assets.load(
        {"big"}, [&](const zcs::Assets::Paths&) { done = true; },
        [](const zcs::Assets::Names&, const zcs::Assets::Names&, zcs::Assets::ErrorCode, const std::string&) {
            std::abort();
        });
    while (!done) {
        zcs::core::hostUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void downloadWithCurl(CURL* _easy, const std::string& _url, const std::string& _path)
{
    FILE* file = std::fopen(_path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    curl_easy_setopt(_easy, CURLOPT_URL, _url.c_str());
    curl_easy_setopt(_easy, CURLOPT_WRITEDATA, file);
    long status = 0;
    if (curl_easy_perform(_easy) != CURLE_OK || curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
        status != 200)
        std::abort();
    std::fclose(file);
}

void BM_AssetDownloadAgainstLibcurl(benchmark::State& _state)
{
    Setup& made = setup();
    zcs::Assets assets(made.session, zcs::Assets::SEGMENT_BACKEND_DUSKREEL);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    const std::string curlPath = made.folder / "curl-copy";

    double oursSeconds = 0, curlSeconds = 0;
    for (auto _ : _state) {
        auto start = Clock::now();
        loadThroughService(assets);
        const double ours = std::chrono::duration<double>(Clock::now() - start).count();
        oursSeconds += ours;

        start = Clock::now();
        downloadWithCurl(easy, made.url, curlPath);
        curlSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        _state.SetIterationTime(ours);
    }
    const double megabytes = static_cast<double>(kAssetSize) / 1e6 * static_cast<double>(_state.iterations());
    _state.counters["MB_per_s"] = megabytes / oursSeconds;
    _state.counters["curl_MB_per_s"] = megabytes / curlSeconds;
    _state.counters["ratio"] = oursSeconds / curlSeconds;
    curl_easy_cleanup(easy);
}

BENCHMARK(BM_AssetDownloadAgainstLibcurl)->UseManualTime()->Iterations(Runs(10))->Unit(benchmark::kMillisecond);

} // namespace
