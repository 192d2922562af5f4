// The gold shop with twelve products in the offline game over the built bundle: building its
// layout, records and offer widgets against the 50 ms load budget, and one frame of it (the
// tree's update, the shop's own update and its render pass) against the 1.5 ms frame budget.
// Timed in thread CPU time. Beside it the same layout built plainly: its images and texts, no
// records and no widgets. Counters: median_ms and budget_share. Offline no sale runs, so the
// special offer and its countdown are not shown. The render pass here queues no draw calls (the
// application's window is not drawing), so the draw-call count is not measured.
#include "benchmarks/FrameTiming.h"
#include "benchmarks/OfflineGame.h"
#include "benchmarks/QuickRun.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/Questbook/GameSettings.h"
#include "source/application/FGApplication.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Scene.h"
#include "source/screens/PurchaseScreen/PurchaseGoldScreen.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

constexpr double kLoadBudgetMs = 50.0;
constexpr double kFrameBudgetMs = 1.5;
constexpr int kRepetitions = 5;
constexpr int kProducts = 12;

// The offline game with a shop of twelve packs: two at the top, ten in the standard list.
std::unique_ptr<FGApplication> StartGame(const Engine::Testing::TempFolders& _folders)
{
    std::unique_ptr<FGApplication> app = StartOfflineGame(_folders, 640, 1040);
    if (app == nullptr)
        return nullptr;
    Json::Value shop;
    for (int i = 1; i <= kProducts; ++i) {
        Json::Value entry;
        entry["id"] = "gold_pack_" + std::to_string(i);
        entry["gold"] = 100 * i * i;
        shop["iaps"].append(entry);
        if (i > 2)
            shop["layout"]["slot_standard"].append(entry["id"]);
    }
    shop["layout"]["slot_top_left"] = "gold_pack_1";
    shop["layout"]["slot_top_right"] = "gold_pack_2";
    Json::Value block;
    block["sampleGroup"] = 1;
    block["settingsList"][0]["shop"] = shop;
    auto* settings =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>();
    if (settings == nullptr)
        return nullptr;
    settings->ApplyABSettings(block);
    GameSettings::UpdatePricesFromRemoteSettings();
    // The title screen's packs are in once it settles; the shop's panels draw from the level's pack.
    for (int frame = 0; frame < 600; ++frame)
        app->Update(16.0f);
    if (!GameHelper::LoadResourcePack(GameHelper::eResourcePack_Level))
        return nullptr;
    return app;
}

void BM_GoldShopBuild(benchmark::State& _state)
{
    Engine::Testing::TempFolders folders;
    std::unique_ptr<FGApplication> app = StartGame(folders);
    if (app == nullptr) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    std::vector<double> ms;
    size_t offers = 0;
    for (auto _ : _state) {
        Engine::SharedPtr<PurchaseGoldScreen> shop(new PurchaseGoldScreen());
        const double start = ThreadCpuSeconds();
        const bool bound = Bind(*shop);
        const double seconds = ThreadCpuSeconds() - start;
        _state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000.0);
        offers = shop->GetProductData().size();
        shop->UnloadLayout();
        if (!bound) {
            _state.SkipWithError("the shop's layout did not load");
            return;
        }
    }
    if (offers != size_t(kProducts)) {
        _state.SkipWithError("the shop did not list the twelve products");
        return;
    }
    const double median = Median(ms);
    _state.counters["median_ms"] = median;
    _state.counters["budget_share"] = median / kLoadBudgetMs;
}
BENCHMARK(BM_GoldShopBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

// Frames of _root (the shop or the plain layout under it), as the window draws them.
void RunFrames(benchmark::State& _state, Engine::Node& _root, GUIScreen* _shop)
{
    std::vector<double> ms;
    for (auto _ : _state) {
        const double start = ThreadCpuSeconds();
        ++Engine::Node::s_frameNumber;
        _root.UpdateTree();
        if (_shop != nullptr)
            _shop->UpdateScreen(16);
        _root.Render();
        const double seconds = ThreadCpuSeconds() - start;
        _state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000.0);
    }
    if (ms.empty())
        return;
    const double median = Median(ms);
    _state.counters["median_ms"] = median;
    _state.counters["budget_share"] = median / kFrameBudgetMs;
}

void BM_GoldShopFrame(benchmark::State& _state)
{
    Engine::Testing::TempFolders folders;
    std::unique_ptr<FGApplication> app = StartGame(folders);
    if (app == nullptr) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    Engine::SharedPtr<PurchaseGoldScreen> shop(new PurchaseGoldScreen());
    if (!Bind(*shop)) {
        _state.SkipWithError("the shop's layout did not load");
        return;
    }
    Engine::SharedPtr<Engine::Node> root(new Engine::Node());
    root->AddChild(shop.Get());
    RunFrames(_state, *root, shop.Get());
    root->RemoveAllChildren();
    shop->UnloadLayout();
}
BENCHMARK(BM_GoldShopFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

// The reference: the shop's layout built plainly, with its placeholders and no offer widgets.
void BM_PlainShopLayoutFrame(benchmark::State& _state)
{
    Engine::Testing::TempFolders folders;
    std::unique_ptr<FGApplication> app = StartGame(folders);
    if (app == nullptr) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    Engine::SharedPtr<Scene> layout(Scene::Load(PurchaseGoldScreen::kLayoutName));
    if (!layout) {
        _state.SkipWithError("the shop's layout did not load");
        return;
    }
    Engine::SharedPtr<Engine::Node> root(new Engine::Node());
    root->AddChild(layout.Get());
    RunFrames(_state, *root, nullptr);
    root->RemoveAllChildren();
}
BENCHMARK(BM_PlainShopLayoutFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

} // namespace
