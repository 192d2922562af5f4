// One frame of the map HUD against the 1.5 ms frame budget and 40 draw calls: the HUD
// over the built bundle's screen pack with every section of the map shown (top bar with
// gold and lives, middle, bottom, sale, tabs) and two popups open above it. Timed (thread
// CPU time): the frame's update of the tree and the building of its draw calls; the flush
// to GL is not. Beside it the same frame emptied: the HUD disabled with its sections
// parked and no popup. Two more cases time the HUD's per-frame work: the tab badges (73
// claimable quests read "50+", two daily challenges), the lives block counting down to
// the next life, a store-wide sale's timer, and the tab menu open over the map on its
// messages tab (offline: its no-connection page; message rows need a signed-in session
// with friends and a fetched mailbox); beside it the same frame with the tab menu closed.
// Counters as the busy board's: median_ms, budget_share, draw_calls and gl_draws.
#include "assets/tests/BundleApplication.h"
#include "benchmarks/FrameTiming.h"
#include "benchmarks/ScreenPack.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Time.h"
#include "engine/Core/Platform.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "source/game/hud/NoAdvertsAvailable.h"
#include "source/game/hud/SignInPopup.h"
#include "source/gui/Button.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/HudTabLayout.h"
#include "source/maphud/LiveshudSection.h"
#include "source/sales/ISalesHost.h"
#include "source/sales/SalesManager.h"
#include "source/sales/SalesSaveData.h"
#include "source/screens/MessagingScreen/MessagingTabView.h"

#include <json/reader.h>

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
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

// The badges' counts: more claimable quests than a badge shows, two daily challenges done.
class BenchmarkTabs : public IHudTabsCB {
public:
    int32_t GetClaimableQuestCount() override { return 73; }
    int32_t CountUnclaimedDailyChallenges() override { return 2; }
    Engine::String GetActivitiesEventType() override { return "no_event"; }
};

// Three lives, the next one counting down from 4:05 and starting again.
class BenchmarkLives : public ILivesSource {
public:
    static constexpr uint64_t kNextLifeMs = 245000;
    uint32_t GetLives() override { return 3; }
    bool IsUnlimitedLivesActive() override { return false; }
    uint32_t GetUnlimitedLivesSecondsLeft() override { return 0; }
    uint64_t GetTimeToNextLife() override { return kNextLifeMs - uint64_t(frame) * 16 % kNextLifeMs; }
    bool HasEarnedExtraLifeTier() override { return false; }
    uint32_t frame = 0;
};

// The sales' side of the game: the device clock, a record of the benchmark's own, the sale
// art taken as loaded (the HUD's sale button draws from the screen pack).
class BenchmarkSalesHost : public ISalesHost {
public:
    uint32_t GetNow() override { return uint32_t(Engine::Time::Now()); }
    SalesSaveData* GetSalesSaveData() override { return &record; }
    uint32_t GetLevelReached() override { return 10; }
    void SavePlayer() override {}
    bool IsSalePackLoaded(int32_t /*_kind*/) override { return true; }
    void EnableSalePack(int32_t /*_kind*/) override {}
    void LoadSalePack(int32_t /*_kind*/) override {}
    void UnloadSalePack(int32_t /*_kind*/) override {}
    SalesSaveData record;
};

TabView* MakeMessagesPage(GUIScreen* _host)
{
    return new MessagingTabView(_host);
}

// A store-wide sale running for a day and some, its timer on the HUD's sale button: made
// once, with the sales manager it needs, for the whole run (the application keeps its
// components to the end).
SalesManager& RunningSale()
{
    static BenchmarkSalesHost s_host;
    static SalesManager* s_sales = [] {
        ISalesHost::Set(&s_host);
        auto* settings = new Crosslane_Legacy::RemoteSettingsService("none.default", "none.dat");
        Crosslane_Legacy::ServiceManager::GetInstance()->AddService(settings);
        const uint32_t now = s_host.GetNow();
        const std::string sales = R"({"settingsList": [{"SalesData": {"Sales_StoreWide": [{"SaleName": "week",
            "SaleHash": 1, "StartUnixTimeStamp": )" + std::to_string(now - 60) + R"(, "EndUnixTimeStamp": )"
                                  + std::to_string(now + 93784) + "}]}}]}";
        Json::Value block;
        Json::Reader().parse(sales, block);
        settings->ApplyABSettings(block);
        auto* manager = new SalesManager();
        Content::Testing::TestApplication()->AddComponent(manager);
        manager->Initialise();
        manager->UpdateCurrentSales();
        return manager;
    }();
    return *s_sales;
}

// The HUD's per-frame work: the running sale, and the counts behind the badges and the
// lives block while it lives.
class HudPerFrameWork {
public:
    HudPerFrameWork()
    {
        RunningSale();
        Hud::s_tabs = &m_tabs;
        LiveshudSection::s_source = &m_lives;
    }
    ~HudPerFrameWork()
    {
        LiveshudSection::s_source = nullptr;
        Hud::s_tabs = nullptr;
    }
    HudPerFrameWork(const HudPerFrameWork&) = delete;
    HudPerFrameWork& operator=(const HudPerFrameWork&) = delete;

    static bool IsSaleRunning() { return RunningSale().GetStoreWideSale() != nullptr; }
    void Step() { ++m_lives.frame; }

private:
    BenchmarkTabs m_tabs;
    BenchmarkLives m_lives;
};

class MapStandIn : public Engine::Screen {
    KELVANE_CLASS(MapStandIn, Screen)

public:
    MapStandIn() : Screen(640, 960, 1, 0, 0, false) { SetKind(uint32_t(ScreenId::kMap)); }
};

// The HUD as the window's tree holds it: emptied, with two popups over it, or with its
// per-frame work running and the tab menu closed or open.
class HudFrame {
public:
    enum eKind { eKind_Emptied, eKind_TwoPopups, eKind_TabClosed, eKind_TabOpen };

    explicit HudFrame(eKind _kind) : m_kind(_kind) {}
    ~HudFrame()
    {
        m_root->RemoveAllChildren();
        if (m_kind == eKind_TabOpen)
            HudTabLayout::SetPageMaker(Hud::kTabButtonNames[0], nullptr);
        Hud::GetInstance().SetCallbacks(nullptr);
        Hud::GetInstance().Reset();
    }

    bool Open(benchmark::State& _state)
    {
        if (!LoadScreenPack(_state))
            return false;
        Engine::SetScreenSize(kWidth, kHeight);
        if (m_kind == eKind_TabClosed || m_kind == eKind_TabOpen)
            m_work = std::make_unique<HudPerFrameWork>();
        Hud& hud = Hud::GetInstance();
        hud.Reset();
        hud.SetCallbacks(&m_player);
        if (!Bind(hud)) {
            _state.SkipWithError("the HUD's layout did not load");
            return false;
        }
        m_root->AddChild(&hud);
        if (m_kind == eKind_Emptied)
            return true;
        hud.Enable();
        hud.SetCurrentScreen(m_map.Get(), ScreenId::kMap);
        std::vector<GUIScreen*> popups;
        if (m_kind == eKind_TwoPopups)
            popups = {m_notice.Get(), m_signIn.Get()};
        if (m_kind == eKind_TabOpen) {
            HudTabLayout::SetPageMaker(Hud::kTabButtonNames[0], &MakeMessagesPage);
            m_tabMenu->SetInitialTab(Hud::kTabButtonNames[0]);
            popups = {m_tabMenu.Get()};
        }
        for (GUIScreen* popup : popups) {
            if (!Bind(*popup)) {
                _state.SkipWithError("a popup's layout did not load");
                return false;
            }
            m_root->AddChild(popup);
        }
        // The sections slide in.
        for (int frame = 0; frame < 120; ++frame)
            Step();
        if (m_work && !m_work->IsSaleRunning()) {
            _state.SkipWithError("the store-wide sale is not running");
            return false;
        }
        if (m_kind == eKind_TabOpen && m_tabMenu->GetCurrentView() == nullptr) {
            _state.SkipWithError("the tab menu shows no messages page");
            return false;
        }
        return true;
    }
    // The per-frame work still shows: the challenges badge reads its capped count.
    bool IsBadgeShown() const
    {
        const Button* challenges = Hud::GetInstance().GetTabButton(1);
        const TextLabel* badge = challenges != nullptr ? challenges->GetTextLabel("text_badge_text") : nullptr;
        return badge != nullptr && badge->IsVisible() && badge->GetText() == Hud::FormatBadgeCount(73);
    }
    void Step()
    {
        ++m_player.frame;
        if (m_work)
            m_work->Step();
        Content::Testing::StepFrame(kFrameMs, *m_root);
    }
    Engine::Node& GetRoot() { return *m_root; }

private:
    eKind m_kind;
    BenchmarkPlayer m_player;
    std::unique_ptr<HudPerFrameWork> m_work;
    Engine::SharedPtr<Engine::Node> m_root{new Engine::Node()};
    Engine::SharedPtr<MapStandIn> m_map{new MapStandIn()};
    Engine::SharedPtr<NoAdvertsAvailable> m_notice{new NoAdvertsAvailable()};
    Engine::SharedPtr<SignInPopup> m_signIn{new SignInPopup()};
    Engine::SharedPtr<HudTabLayout> m_tabMenu{new HudTabLayout()};
};

void BM_MapHudWithTwoPopupsFrame(benchmark::State& _state)
{
    HudFrame frame(HudFrame::eKind_TwoPopups);
    if (frame.Open(_state))
        RunTimedFrames(_state, frame, kBudgetMs);
}
BENCHMARK(BM_MapHudWithTwoPopupsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// The reference: the same tree with the HUD disabled, its sections parked, and no popup.
void BM_EmptiedHudFrame(benchmark::State& _state)
{
    HudFrame frame(HudFrame::eKind_Emptied);
    if (frame.Open(_state))
        RunTimedFrames(_state, frame, kBudgetMs);
}
BENCHMARK(BM_EmptiedHudFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

void RunHudWork(benchmark::State& _state, HudFrame::eKind _kind)
{
    HudFrame frame(_kind);
    if (frame.Open(_state) && RunTimedFrames(_state, frame, kBudgetMs) && !frame.IsBadgeShown())
        _state.SkipWithError("the challenges badge is not shown");
}

void BM_MapHudWorkWithTabOpenFrame(benchmark::State& _state)
{
    RunHudWork(_state, HudFrame::eKind_TabOpen);
}
BENCHMARK(BM_MapHudWorkWithTabOpenFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// The reference: the same per-frame work with the tab menu closed.
void BM_MapHudWorkWithTabClosedFrame(benchmark::State& _state)
{
    RunHudWork(_state, HudFrame::eKind_TabClosed);
}
BENCHMARK(BM_MapHudWorkWithTabClosedFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

} // namespace
