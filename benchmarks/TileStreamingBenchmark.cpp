// Streaming the world map's background tiles: a view moved tile by tile across a
// strip of 41 WebP tiles (256 x 256), the tile manager loading and unloading its
// window of 15. Beside it, the reference decodes the same files with libwebp
// directly. Both report the time per loaded tile; ratio = ours / reference, the
// price of reading the file, uploading the texture and keeping the window.
#include "benchmarks/QuickRun.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/game/TileManager.h"
#include "source/map/model/WorldTileCatalogue.h"
#include "tools/content/ImageFiles.h"

#include <benchmark/benchmark.h>
#include <webp/decode.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using namespace Kelvane::Fizzgrove;
using Clock = std::chrono::steady_clock;

// Past the 15 tiles the manager keeps loaded, in the quick run too.
const int32_t kLastTile = Amount(40, 20);
constexpr uint32_t kTileSide = 256;

// The tiles as files in a documents folder and their bytes, made once.
class TileFolder {
public:
    TileFolder()
    {
        for (int32_t tile = 0; tile <= kLastTile; ++tile) {
            Kelvane::Tools::Image picture(kTileSide, kTileSide, 4);
            for (uint32_t y = 0; y < kTileSide; ++y)
                for (uint32_t x = 0; x < kTileSide; ++x) {
                    uint8_t* pixel = picture.At(x, y);
                    pixel[0] = uint8_t(x + tile * 7);
                    pixel[1] = uint8_t(y ^ x);
                    pixel[2] = uint8_t(tile * 13);
                    pixel[3] = 255;
                }
            std::vector<uint8_t> bytes;
            std::string error;
            const std::filesystem::path path = m_folders.Documents() / TileManager::GetTilePath(tile);
            std::filesystem::create_directories(path.parent_path());
            if (!Kelvane::Tools::EncodeWebP(picture, bytes, error) || !Kelvane::Tools::WriteFileBytes(path, bytes))
                std::abort();
            m_files.push_back(path.string());
        }
    }
    const std::vector<std::string>& Files() const { return m_files; }

private:
    Kelvane::Engine::Testing::TempFolders m_folders;
    std::vector<std::string> m_files;
};

TileFolder& Folder()
{
    static TileFolder s_folder;
    return s_folder;
}

// The reference: every file read and decoded once; the tiles decoded.
int64_t DecodeAllWithLibWebP(const std::vector<std::string>& _files)
{
    for (const std::string& file : _files) {
        std::vector<uint8_t> bytes;
        int width = 0;
        int height = 0;
        uint8_t* pixels = Kelvane::Tools::ReadFileBytes(file, bytes)
            ? WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height)
            : nullptr;
        if (!pixels)
            std::abort();
        benchmark::DoNotOptimize(pixels);
        WebPFree(pixels);
    }
    return int64_t(_files.size());
}

void BM_TileStreaming(benchmark::State& _state)
{
    if (!Kelvane::Engine::Testing::GetHeadlessView()) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    const std::vector<std::string>& files = Folder().Files();
    WorldTileCatalogue catalogue;
    double streamSeconds = 0.0;
    double referenceSeconds = 0.0;
    int64_t loaded = 0;
    int64_t decoded = 0;
    for (auto _ : _state) {
        int64_t evicted = 0;
        struct Counter {
            int64_t* count;
            void OnEvicted(int32_t) { ++*count; }
        } counter{&evicted};
        const Clock::time_point start = Clock::now();
        {
            TileManager tiles(0, kLastTile, &catalogue);
            tiles.m_tileEvicted.Connect({&counter, &Counter::OnEvicted});
            for (int32_t tile = 0; tile <= kLastTile; ++tile)
                tiles.SetPosition(tile);
            loaded += evicted + tiles.GetLoadedCount();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        _state.SetIterationTime(seconds);
        streamSeconds += seconds;

        const Clock::time_point referenceStart = Clock::now();
        decoded += DecodeAllWithLibWebP(files);
        referenceSeconds += std::chrono::duration<double>(Clock::now() - referenceStart).count();
    }
    // Every tile of the strip is loaded once on the way across.
    if (loaded != int64_t(_state.iterations()) * (kLastTile + 1))
        std::abort();
    const double oursUs = streamSeconds * 1e6 / double(loaded);
    const double referenceUs = referenceSeconds * 1e6 / double(decoded);
    _state.counters["per_tile_us"] = oursUs;
    _state.counters["libwebp_per_tile_us"] = referenceUs;
    _state.counters["ratio"] = oursUs / referenceUs;
}

} // namespace

BENCHMARK(BM_TileStreaming)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(Runs(5))
    ->ReportAggregatesOnly(true);
