// Scrolling the world map view across a map of 160 tiles (three level markers and two
// decorations each, the built bundle's Map pack loaded): each frame moves the offset by
// 20 units, runs the streaming pass and builds the frame's draw calls. Reports the median
// of update plus draw building per frame against 1.5 ms, and the most draw calls a frame
// queued against 40. The tile loads alone are tile_streaming_benchmark's.
#include "assets/tests/BundleApplication.h"
#include "benchmarks/QuickRun.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/game/TileManager.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/view/WorldRenderView.h"
#include "tools/content/ImageFiles.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Clock = std::chrono::steady_clock;

// A few screens of them in the quick run.
const int32_t kTiles = Amount(160, 12);
constexpr float kStep = 20.0f;

// Level numbers and areas both follow from the tile index, so the map stays consistent at either
// size: 160 tiles make 480 levels in 40 areas, 12 tiles make 36 levels in 3.
Json::Value MapJson()
{
    Json::Value root;
    Json::Value& tiles = root["mapTiles"];
    for (int32_t t = 0; t < kTiles; ++t) {
        Json::Value tile;
        tile["txt"] = t;
        // Integer division puts four tiles in an area, counted from 1: tiles 0 to 3 give area 1,
        // tile 159 gives 40.
        tile["AId"] = t / 4 + 1;
        for (int32_t i = 0; i < 3; ++i) {
            // Numbers run on from tile to tile without gaps or repeats: tile 0 holds 1, 2, 3 and
            // tile 2 holds 7, 8, 9.
            tile["Lvls"]["No"].append(3 * t + i + 1);
            tile["Lvls"]["PX"].append(-250 + 250 * i);
            tile["Lvls"]["PY"].append(120 - 120 * i);
        }
        for (int32_t i = 0; i < 2; ++i) {
            tile["Deco"]["SrcH"].append(Json::UInt(i == 0 ? 0x47A581CDu : 0x30FD9D3Bu));
            tile["Deco"]["PX"].append(-300 + 600 * i);
            tile["Deco"]["PY"].append(0);
            tile["Deco"]["SX"].append(0.5);
            tile["Deco"]["SY"].append(0.5);
        }
        tiles.append(tile);
    }
    return root;
}

// Stands in for the map screen: there is no avatar to place, and clicks on levels go nowhere.
class NoController : public IWorldRenderViewController {
public:
    MovablePlayerAvatar* GetPlayerAvatar() const override { return nullptr; }
    void OnLevelNodeClicked(int32_t, uint32_t, uint32_t) override {}
};

void BM_WorldMapScroll(benchmark::State& _state)
{
    if (Content::Testing::BundleAssets() == nullptr) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    Content::Testing::LoadBundlePack("Map");
    Engine::Testing::TempFolders folders;
    for (int32_t number = 1; number <= kTiles; ++number) {
        Tools::Image picture(192, 112, 4);
        // One byte value fills all four channels, so each tile's picture differs from the others;
        // the cast keeps numbers distinct up to 255, above the 160 used.
        std::fill(picture.pixels.begin(), picture.pixels.end(), uint8_t(number));
        std::vector<uint8_t> bytes;
        std::string error;
        const std::filesystem::path path = folders.Documents() / TileManager::GetTilePath(number);
        std::filesystem::create_directories(path.parent_path());
        if (!Tools::EncodeWebP(picture, bytes, error) || !Tools::WriteFileBytes(path, bytes))
            std::abort();
    }
    Engine::SetScreenSize(768, 1024);
    MapStreamModel model;
    model.Deserialise(MapJson());
    WorldDataModel world;
    world.AddMap(1)->BuildFromStreamModel(model, 1);
    MapProgress progress(1, world.GetMap(1), nullptr);
    WorldRenderSources sources;
    sources.world = &world;
    sources.progress = &progress;
    NoController controller;
    Engine::DrawCallQueue queue;
    // Render below is counted through this queue, so it has to be current before the first frame.
    Engine::DrawCallQueue::SetCurrent(&queue);

    std::vector<double> frameUs;
    uint32_t mostCalls = 0;
    for (auto _ : _state) {
        // Each iteration scrolls a new view from the start. Building it and centring it stay
        // outside the timing, and the host, declared first, outlives the view.
        Engine::SharedPtr<Engine::Node> host(new Engine::Node());
        WorldRenderView view(&controller, &model, sources);
        view.AttachTo(host.Get());
        view.CentreOnTile(0);
        const Clock::time_point start = Clock::now();
        // The limit is negated to bound the offset: a limit of -1000 would give y from 0 to 980,
        // 50 frames.
        for (float y = 0.0f; y < -view.GetScrollLimit(); y += kStep) {
            ++Engine::Node::s_frameNumber;
            const Clock::time_point frameStart = Clock::now();
            view.SetScroll(y);
            view.UpdateVisibleTiles();
            host->UpdateTree();
            host->Render();
            // The sample ends before the flush, so the median covers streaming, update and draw
            // building only. The iteration time set after the loop spans the whole scroll, flushes
            // included.
            frameUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - frameStart).count());
            // Read before the flush, while the frame's calls are still queued.
            mostCalls = std::max(mostCalls, queue.GetCount());
            queue.Flush();
            Engine::DrawCall::ResetScratch();
        }
        _state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // The queue is a local, so the global pointer to it is cleared before it goes.
    Engine::DrawCallQueue::SetCurrent(nullptr);
    // Only the middle element needs its sorted place. Samples of all iterations are pooled, and an
    // even count takes the upper middle: of 50, the 26th smallest.
    std::nth_element(frameUs.begin(), frameUs.begin() + frameUs.size() / 2, frameUs.end());
    _state.counters["median_frame_us"] = frameUs[frameUs.size() / 2];
    _state.counters["target_frame_us"] = 1500.0;
    _state.counters["max_draw_calls"] = mostCalls;
    _state.counters["target_draw_calls"] = 40.0;
}

} // namespace

BENCHMARK(BM_WorldMapScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(Runs(2));
