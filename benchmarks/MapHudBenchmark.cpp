// One frame of the map HUD against the 1.5 ms frame budget and 40 draw calls: the HUD
// over the built bundle's screen pack with every section of the map shown (top bar with
// gold and lives, middle, bottom, sale, tabs) and two popups open above it. Timed (thread
// CPU time): the frame's update of the tree and the building of its draw calls; the flush
// to GL is not. Beside it the same frame emptied: the HUD disabled with its sections
// parked and no popup. Counters as the busy board's: median_ms, budget_share, draw_calls
// and gl_draws.
#include "assets/tests/BundleApplication.h"
#include "benchmarks/FrameTiming.h"
#include "benchmarks/ScreenPack.h"
#include "engine/Core/Platform.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "source/game/hud/NoAdvertsAvailable.h"
#include "source/game/hud/SignInPopup.h"
#include "source/gui/GUIScreen.h"
#include "source/maphud/Hud.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

constexpr double kBudgetMs = 1.5;
constexpr int kRepetitions = 5;
constexpr uint32_t kFrameMs = 16;
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 1040;

// A player with gold and lives that change every frame, so the labels are written.
class BenchmarkPlayer : public IHudCB {
public:
    bool HasPlayer() override { return true; }
    int32_t GetGold() override { return 12345 + int32_t(frame % 2); }
    int32_t GetLives() override { return 5; }
    bool IsConnectedToSocialNetwork() override { return false; }
    bool IsSignedIn() override { return false; }
    bool AreSocialFeaturesAvailable() override { return true; }
    bool IsGuestBirdLevel() override { return false; }
    bool IsMapReady(Engine::Screen* /*_map*/) override { return true; }
    uint32_t frame = 0;
};

class MapStandIn : public Engine::Screen {
    KELVANE_CLASS(MapStandIn, Screen)

public:
    MapStandIn() : Screen(640, 960, 1, 0, 0, false) { SetKind(uint32_t(ScreenId::kMap)); }
};

// The HUD (with _popups over it) as the window's tree holds it.
class HudFrame {
public:
    explicit HudFrame(bool _busy) : m_busy(_busy) {}
    ~HudFrame()
    {
        m_root->RemoveAllChildren();
        Hud::GetInstance().SetCallbacks(nullptr);
        Hud::GetInstance().Reset();
    }

    bool Open(benchmark::State& _state)
    {
        if (!LoadScreenPack(_state))
            return false;
        Engine::SetScreenSize(kWidth, kHeight);
        Hud& hud = Hud::GetInstance();
        hud.Reset();
        hud.SetCallbacks(&m_player);
        if (!Bind(hud)) {
            _state.SkipWithError("the HUD's layout did not load");
            return false;
        }
        m_root->AddChild(&hud);
        if (!m_busy)
            return true;
        hud.Enable();
        hud.SetCurrentScreen(m_map.Get(), ScreenId::kMap);
        for (GUIScreen* popup : {static_cast<GUIScreen*>(m_notice.Get()), static_cast<GUIScreen*>(m_signIn.Get())}) {
            if (!Bind(*popup)) {
                _state.SkipWithError("a popup's layout did not load");
                return false;
            }
            m_root->AddChild(popup);
        }
        // The sections slide in.
        for (int frame = 0; frame < 120; ++frame)
            Step();
        return true;
    }
    void Step()
    {
        ++m_player.frame;
        Content::Testing::StepFrame(kFrameMs, *m_root);
    }
    Engine::Node& GetRoot() { return *m_root; }

private:
    bool m_busy;
    BenchmarkPlayer m_player;
    Engine::SharedPtr<Engine::Node> m_root{new Engine::Node()};
    Engine::SharedPtr<MapStandIn> m_map{new MapStandIn()};
    Engine::SharedPtr<NoAdvertsAvailable> m_notice{new NoAdvertsAvailable()};
    Engine::SharedPtr<SignInPopup> m_signIn{new SignInPopup()};
};

void BM_MapHudWithTwoPopupsFrame(benchmark::State& _state)
{
    HudFrame frame(true);
    if (frame.Open(_state))
        RunTimedFrames(_state, frame, kBudgetMs);
}
BENCHMARK(BM_MapHudWithTwoPopupsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// The reference: the same tree with the HUD disabled, its sections parked, and no popup.
void BM_EmptiedHudFrame(benchmark::State& _state)
{
    HudFrame frame(false);
    if (frame.Open(_state))
        RunTimedFrames(_state, frame, kBudgetMs);
}
BENCHMARK(BM_EmptiedHudFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

} // namespace
