// One frame of the level's boost bar against the 1.5 ms frame budget: the bar of the built
// bundle's HUD layout with its four boost buttons, each icon wobbling without a rest (the
// scale generator running every frame), beside the same bar with the buttons still. Timed
// (thread CPU time): the buttons' update, the frame's update of the tree and the building
// of its draw calls; the flush to GL is not. Counters as the busy board's: median_ms,
// budget_share, draw_calls and gl_draws. Two more cases time the whole frame of the
// tallest authored level (level_0009) in play on the real game screen, its own bar's four
// buttons wobbling without a rest, beside the same level with its bar locked as between
// shots (the buttons inactive and still).
#include "assets/tests/BundleApplication.h"
#include "benchmarks/FrameTiming.h"
#include "benchmarks/PlayedLevel.h"
#include "benchmarks/QuickRun.h"
#include "benchmarks/ScreenPack.h"
#include "engine/Core/Platform.h"
#include "engine/Core/SharedPtr.h"
#include "source/common/GameProgressHelper.h"
#include "source/game/Game.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/LevelHud.h"
#include "source/gui/Button.h"
#include "source/gui/Scene.h"
#include "source/sales/PurchaseBoostButtonController.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Id = GameProgressHelper::ePowerUpId;

constexpr double kBudgetMs = 1.5;
constexpr int kRepetitions = 5;
constexpr uint32_t kFrameMs = 16;
constexpr int32_t kOwned = 3;
// Frames per repetition: the bar's timed part is microseconds and its untimed flush to GL
// far longer, so a run left to reach the library's minimum timed total takes minutes.
constexpr int64_t kFrames = 3000;
constexpr int32_t kLevelNumber = 9;
constexpr const char* kLevelFile = "level_0009";
constexpr Id kBoosts[] = {Id::ePowerUp_RainbowBubble, Id::ePowerUp_Fireball, Id::ePowerUp_ColourCrush,
                          Id::ePowerUp_EagleEye};

class BoostBarFrame {
public:
    explicit BoostBarFrame(bool _wobbling) : m_wobbling(_wobbling) {}
    ~BoostBarFrame()
    {
        m_buttons.clear();
        m_root->RemoveAllChildren();
    }

    bool Open(benchmark::State& _state)
    {
        if (!LoadScreenPack(_state))
            return false;
        Engine::SetScreenSize(640, 1040);
        Engine::SharedPtr<Scene> scene(Scene::Load("rom://screen_map_hud.json"));
        Engine::SharedPtr<Engine::Node> bar(scene ? scene->CreateDialog("game_bottom_hud") : nullptr);
        if (!bar) {
            _state.SkipWithError("no \"game_bottom_hud\" in the HUD's layout");
            return false;
        }
        m_root->AddChild(bar.Get());
        const std::pair<const char*, int32_t> buttons[] = {{"rainbow", Id::ePowerUp_RainbowBubble},
                                                           {"fireball", Id::ePowerUp_Fireball},
                                                           {"colour_crush", Id::ePowerUp_ColourCrush},
                                                           {"eagle_eye", Id::ePowerUp_EagleEye}};
        for (const auto& [name, id] : buttons) {
            auto* button = dynamic_cast<Button*>(bar->FindDescendant(name));
            if (button == nullptr) {
                _state.SkipWithError("a boost button is missing from the bar");
                return false;
            }
            auto controller = std::make_unique<PurchaseBoostButtonController>(button, id, kOwned, true, 1.0f);
            if (m_wobbling) {
                // Usable again at once: each wobble follows the last.
                controller->SetWobbleImmediately(true);
                controller->SetActive(false);
                controller->SetActive(true);
            }
            m_buttons.push_back(std::move(controller));
        }
        // The dimming settles.
        for (int frame = 0; frame < 30; ++frame)
            Step();
        return true;
    }
    void Step()
    {
        for (const auto& button : m_buttons)
            button->Update(float(kFrameMs));
        Content::Testing::StepFrame(kFrameMs, *m_root);
    }
    Engine::Node& GetRoot() { return *m_root; }

private:
    bool m_wobbling;
    Engine::SharedPtr<Engine::Node> m_root{new Engine::Node()};
    std::vector<std::unique_ptr<PurchaseBoostButtonController>> m_buttons;
};

void BM_BoostBarWobblingFrame(benchmark::State& _state)
{
    BoostBarFrame frame(true);
    if (frame.Open(_state))
        RunTimedFrames(_state, frame, kBudgetMs);
}
BENCHMARK(BM_BoostBarWobblingFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(Runs(kFrames))
    ->Repetitions(Runs(kRepetitions))->ReportAggregatesOnly(true);

// The reference: the same bar with its buttons still.
void BM_BoostBarStillFrame(benchmark::State& _state)
{
    BoostBarFrame frame(false);
    if (frame.Open(_state))
        RunTimedFrames(_state, frame, kBudgetMs);
}
BENCHMARK(BM_BoostBarStillFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(Runs(kFrames))
    ->Repetitions(Runs(kRepetitions))->ReportAggregatesOnly(true);

// The level's bar, or null, with the benchmark skipped, when it has none or lacks a button.
GameBottomHudSection* LevelBar(benchmark::State& _state, PlayedLevel& _level)
{
    LevelHud* hud = _level.GetGame().GetHud();
    GameBottomHudSection* bar = hud != nullptr ? hud->GetBottomSection() : nullptr;
    for (const Id id : kBoosts) {
        if (bar == nullptr || bar->GetController(id) == nullptr) {
            _state.SkipWithError("the level's bar lacks a boost button");
            return nullptr;
        }
    }
    return bar;
}

// The buttons of _bar that wobble now.
int32_t CountWobbling(const GameBottomHudSection& _bar)
{
    int32_t count = 0;
    for (const Id id : kBoosts)
        count += _bar.GetController(id)->IsWobbling() ? 1 : 0;
    return count;
}

void BM_LevelWithBoostButtonsWobblingFrame(benchmark::State& _state)
{
    PlayedLevel level(kLevelNumber, kLevelFile);
    if (!ReachPlay(_state, level))
        return;
    GameBottomHudSection* bar = LevelBar(_state, level);
    if (bar == nullptr)
        return;
    // Enabled again as after a shot (a button made usable wobbles from its next change).
    for (const Id id : kBoosts) {
        PurchaseBoostButtonController& button = *bar->GetController(id);
        button.SetWobbleImmediately(true);
        button.SetActive(false);
        button.SetActive(true);
    }
    // The greying settles.
    for (int frame = 0; frame < 30; ++frame)
        level.Step();
    if (CountWobbling(*bar) != 4) {
        _state.SkipWithError("not every boost button is usable in play");
        return;
    }
    if (RunTimedFrames(_state, level, kBudgetMs) && CountWobbling(*bar) != 4)
        _state.SkipWithError("a button stopped wobbling during the run");
}
BENCHMARK(BM_LevelWithBoostButtonsWobblingFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(Runs(kFrames))
    ->Repetitions(Runs(kRepetitions))->ReportAggregatesOnly(true);

// The reference: the same level with its bar locked, the buttons inactive and still.
void BM_LevelWithBoostButtonsStillFrame(benchmark::State& _state)
{
    PlayedLevel level(kLevelNumber, kLevelFile);
    if (!ReachPlay(_state, level))
        return;
    GameBottomHudSection* bar = LevelBar(_state, level);
    if (bar == nullptr)
        return;
    bar->Lock();
    // The greying settles.
    for (int frame = 0; frame < 30; ++frame)
        level.Step();
    if (RunTimedFrames(_state, level, kBudgetMs) && CountWobbling(*bar) != 0)
        _state.SkipWithError("a locked button wobbled");
    bar->Unlock();
}
BENCHMARK(BM_LevelWithBoostButtonsStillFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(Runs(kFrames))
    ->Repetitions(Runs(kRepetitions))->ReportAggregatesOnly(true);

} // namespace
