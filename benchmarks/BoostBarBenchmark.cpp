// One frame of the level's boost bar against the 1.5 ms frame budget: the bar of the built
// bundle's HUD layout with its four boost buttons, each icon wobbling without a rest (the
// scale generator running every frame), beside the same bar with the buttons still. Timed
// (thread CPU time): the buttons' update, the frame's update of the tree and the building
// of its draw calls; the flush to GL is not. Counters as the busy board's: median_ms,
// budget_share, draw_calls and gl_draws.
#include "assets/tests/BundleApplication.h"
#include "benchmarks/FrameTiming.h"
#include "benchmarks/ScreenPack.h"
#include "engine/Core/Platform.h"
#include "engine/Core/SharedPtr.h"
#include "source/common/GameProgressHelper.h"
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
BENCHMARK(BM_BoostBarWobblingFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// The reference: the same bar with its buttons still.
void BM_BoostBarStillFrame(benchmark::State& _state)
{
    BoostBarFrame frame(false);
    if (frame.Open(_state))
        RunTimedFrames(_state, frame, kBudgetMs);
}
BENCHMARK(BM_BoostBarStillFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

} // namespace
