// One frame of the challenge tower map against the busy board's 1.5 ms frame budget and 40
// draw calls: four tiles (pictures of their own, loaded before timing), 30 level nodes over
// them, every one unlocked with stars and the hard-mode overlay, the current level's glow,
// three decorations a tile, the chest and the avatar, on a 768 x 1024 screen, the built
// bundle's Map and tower packs loaded. Each frame drags the tower by a step and back, so the
// content moves. Timed (thread CPU time): the frame's update and the building of its draw
// calls; the flush to GL is not. Beside it the same screen without level nodes. Counters as
// the busy board's: median_ms, budget_share, draw_calls and gl_draws.
#include "assets/tests/BundleApplication.h"
#include "benchmarks/FrameTiming.h"
#include "benchmarks/QuickRun.h"
#include "engine/Core/Platform.h"
#include "engine/Core/SharedPtr.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/SpecialEvent/ChallengeTowerMapReader.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/screens/ChallengeTower/ChallengeTowerLevelNode.h"
#include "source/screens/ChallengeTower/ChallengeTowerMapScreen.h"
#include "tools/content/ImageFiles.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

constexpr double kBudgetMs = 1.5;
constexpr int kRepetitions = 5;
constexpr uint32_t kFrameMs = 16;
constexpr int32_t kChallenge = 1;
constexpr int32_t kTiles = 4;
constexpr int32_t kLevels = 30;
constexpr int32_t kDecorationsPerTile = 3;
// Our decoration pictures of the tower pack.
constexpr uint32_t kDecorations[] = {0x5A3C9E01u, 0x5A3C9E02u};
constexpr float kDragStep = 12.0f;

// Thirty levels spread over the four tiles (or none), three decorations a tile and the chest.
std::string TowerMap(bool _levels)
{
    Json::Value root;
    for (int32_t t = 0; t < kTiles; ++t) {
        Json::Value tile;
        tile["txt"] = t + 1;
        tile["Lvls"]["No"] = Json::Value(Json::arrayValue);
        for (int32_t level = t; _levels && level < kLevels; level += kTiles) {
            const int32_t row = level / kTiles;
            tile["Lvls"]["No"].append(level + 1);
            tile["Lvls"]["PX"].append(-300 + 85 * row);
            tile["Lvls"]["PY"].append(180 - 50 * row);
        }
        for (int32_t d = 0; d < kDecorationsPerTile; ++d) {
            const bool chest = t == kTiles - 1 && d == 0;
            tile["Deco"]["SrcN"].append(chest ? "map_ChestGold.png" : "map_bush.png");
            tile["Deco"]["SrcH"].append(Json::UInt(kDecorations[d % 2]));
            tile["Deco"]["PX"].append(-250 + 250 * d);
            tile["Deco"]["PY"].append(-150 + 60 * d);
            tile["Deco"]["SX"].append(1.0);
            tile["Deco"]["SY"].append(1.0);
        }
        root["mapTiles"].append(tile);
    }
    return Json::FastWriter().write(root);
}

void WriteFile(const std::filesystem::path& _path, const std::vector<uint8_t>& _bytes)
{
    std::filesystem::create_directories(_path.parent_path());
    if (!Tools::WriteFileBytes(_path, _bytes))
        std::abort();
}

// The tower map screen built from a tower event of challenge 1 in fresh folders.
class TowerFrame {
public:
    explicit TowerFrame(bool _levels) : m_levels(_levels) {}
    ~TowerFrame()
    {
        if (m_screen)
            m_screen->OnTransitionOutDone();
        m_root->RemoveAllChildren();
        m_screen = nullptr;
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }

    bool Open(benchmark::State& _state)
    {
        if (Content::Testing::BundleAssets() == nullptr) {
            _state.SkipWithError("no offscreen GL context");
            return false;
        }
        // The common screen pack holds the settings button's backdrop.
        Content::Testing::LoadBundlePack("GUI");
        Content::Testing::LoadBundlePack("Map");
        Content::Testing::LoadBundlePack("Event_ChallengeTower");
        Engine::Platform::File::SetFolders(Engine::String((m_folders.Documents().string() + "/").c_str()),
                                           Engine::String((m_folders.Caches().string() + "/").c_str()), KELVANE_BUNDLE);
        const std::filesystem::path folder = m_folders.Documents() / ChallengeTowerMapReader::GetFolder(kChallenge).CStr();
        const std::string map = TowerMap(m_levels);
        WriteFile(folder / "map.json", std::vector<uint8_t>(map.begin(), map.end()));
        for (int32_t t = 1; t <= kTiles; ++t) {
            Tools::Image picture(384, 225, 4);
            for (size_t i = 0; i < picture.pixels.size(); ++i)
                picture.pixels[i] = uint8_t(i % 4 == 3 ? 255 : 40 * t + i % 4 * 30);
            std::vector<uint8_t> bytes;
            std::string error;
            if (!Tools::EncodeWebP(picture, bytes, error))
                std::abort();
            WriteFile(folder / "textures" / (std::to_string(t) + ".webp"), bytes);
        }
        Engine::SetScreenSize(768, 1024);
        ProgressLogic::GetInstance().ResetPlayer();
        TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
        player.GetEventSaveDataService().SetChallengeTowerHardMode(false);
        MapProgress* progress = player.GetWorldProgress().GetMapProgress(kChallengeTowerMapId);
        for (uint32_t level = 1; m_levels && level <= uint32_t(kLevels); ++level) {
            progress->GetLevelProgress(level)->isLocked = false;
            progress->GetLevelProgress(level)->numStars = 1 + level % 3;
        }
        Json::Value settings;
        settings["challenge_id"] = kChallenge;
        m_tower->ReadSettings(settings);
        m_screen->OnTransitionInStarted();
        m_screen->Build(*m_tower);
        // The hard-mode overlay on every node, as a hard tower shows it.
        if (m_levels)
            for (uint32_t i = 0; i < m_screen->GetLevels()->GetChildCount(); ++i)
                static_cast<ChallengeTowerLevelNode*>(m_screen->GetLevels()->GetChildAt(i))->SetHardMode(true);
        m_root->AddChild(m_screen.Get());
        // The tiles load on their first draws.
        for (int frame = 0; frame < 5; ++frame) {
            Step();
            m_root->Render();
            FlushFrame(*Engine::DrawCallQueue::GetCurrent());
        }
        return true;
    }
    void Step()
    {
        m_down = !m_down;
        const float y = m_screen->GetScrollY() + (m_down ? kDragStep : -kDragStep);
        m_screen->SetScrollY(y);
        Content::Testing::StepFrame(kFrameMs, *m_root);
    }
    Engine::Node& GetRoot() { return *m_root; }

private:
    bool m_levels;
    bool m_down = false;
    Engine::Testing::TempFolders m_folders;
    Engine::SharedPtr<Engine::Node> m_root{new Engine::Node()};
    Engine::SharedPtr<EventChallengeTowerProperties> m_tower{new EventChallengeTowerProperties()};
    Engine::SharedPtr<ChallengeTowerMapScreen> m_screen{new ChallengeTowerMapScreen()};
};

void BM_TowerMapWith30LevelsFrame(benchmark::State& _state)
{
    TowerFrame frame(true);
    if (frame.Open(_state))
        RunTimedFrames(_state, frame, kBudgetMs);
}
BENCHMARK(BM_TowerMapWith30LevelsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

// The reference: the same tiles, decorations and chest without level nodes.
void BM_TowerMapFrame(benchmark::State& _state)
{
    TowerFrame frame(false);
    if (frame.Open(_state))
        RunTimedFrames(_state, frame, kBudgetMs);
}
BENCHMARK(BM_TowerMapFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

} // namespace
