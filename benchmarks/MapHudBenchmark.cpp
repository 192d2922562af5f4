// One frame of the map HUD against the 1.5 ms frame budget and 40 draw calls: the HUD
// over the built bundle's screen pack with every section of the map shown (top bar with
// gold and lives, middle, bottom, sale, tabs) and two popups open above it. Timed (thread
// CPU time): the frame's update of the tree and the building of its draw calls; the flush
// to GL is not. Beside it the same frame emptied: the HUD disabled with its sections
// parked and no popup. Two more cases time the HUD's per-frame work in the game signed in
// against the local backend, with a friend's 60 lives fetched from the mailbox: the tab
// badges (73 claimable quests read "50+", two daily challenges), the lives block counting
// down to the next life, a store-wide sale's timer, and the tab menu open over the map on
// its messages tab, 50 rows in its scroll pane; beside it the same signed-in frame with the
// tab menu closed. Counters as the busy board's: median_ms, budget_share, draw_calls and
// gl_draws, the scroll pane's own flushes counted in. Run the program whole: the first
// cases make the bundle's application, whose clock steps the engine 16 ms a frame, and the
// signed-in cases run alone on the machine's clock draw 7 calls more.
#include "assets/tests/BundleApplication.h"
#include "benchmarks/FrameTiming.h"
#include "benchmarks/FriendsLivesGame.h"
#include "benchmarks/QuickRun.h"
#include "benchmarks/ScreenPack.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Platform.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Time.h"
#include "source/game/base/GameHelper.h"
#include "source/game/hud/NoAdvertsAvailable.h"
#include "source/game/hud/SignInPopup.h"
#include "source/gui/Button.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/HudTabLayout.h"
#include "source/maphud/LiveshudSection.h"
#include "source/sales/SalesManager.h"
#include "source/screens/MessagingScreen/MessagingScreen.h"
#include "source/screens/MessagingScreen/MessagingTabView.h"
#include "source/screens/MessagingScreen/Widgets/MessagingView.h"

#include <json/reader.h>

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
constexpr int32_t kMessageRows = 50;
// The signed-in frames stay under the minute between the HUD's mailbox fetches (3,750
// frames): a fetch empties the list until the mailbox answers, and the game's network is
// not served while the frames are timed.
constexpr int64_t kSignedInFrames = 2000;

// A player with gold and lives that change every frame, so the labels are written; the
// signed-in game has its own.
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
    void ResetTowerContinueCounts() override {}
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
    // No unlimited period runs, so none ends.
    void UpdateUnlimitedLives() override {}
    uint32_t frame = 0;
};

// A store-wide sale running for a day and some, its timer on the HUD's sale button: the
// game's remote settings carry it, as a configuration from the backend would; false when
// the game's sales manager does not run it.
bool StartSale()
{
    auto* settings =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>();
    SalesManager* sales = SalesManager::Find();
    if (settings == nullptr || sales == nullptr)
        return false;
    const uint32_t now = uint32_t(Engine::Time::Now());
    const std::string block = R"({"settingsList": [{"SalesData": {"Sales_StoreWide": [{"SaleName": "week",
        "SaleHash": 1, "StartUnixTimeStamp": )" + std::to_string(now - 60) + R"(, "EndUnixTimeStamp": )"
                              + std::to_string(now + 93784) + "}]}}]}";
    Json::Value parsed;
    Json::Reader().parse(block, parsed);
    settings->ApplyABSettings(parsed);
    sales->UpdateCurrentSales();
    return sales->GetStoreWideSale() != nullptr;
}

// The HUD's per-frame work: the counts behind the badges and the lives block in place of
// the game's while it lives.
class HudPerFrameWork {
public:
    HudPerFrameWork() : m_gameTabs(Hud::s_tabs), m_gameLives(LiveshudSection::s_source)
    {
        Hud::s_tabs = &m_tabs;
        LiveshudSection::s_source = &m_lives;
    }
    ~HudPerFrameWork()
    {
        LiveshudSection::s_source = m_gameLives;
        Hud::s_tabs = m_gameTabs;
    }
    HudPerFrameWork(const HudPerFrameWork&) = delete;
    HudPerFrameWork& operator=(const HudPerFrameWork&) = delete;

    void Step() { ++m_lives.frame; }

private:
    IHudTabsCB* m_gameTabs;
    ILivesSource* m_gameLives;
    BenchmarkTabs m_tabs;
    BenchmarkLives m_lives;
};

class MapStandIn : public Engine::Screen {
    KELVANE_CLASS(MapStandIn, Screen)

public:
    MapStandIn() : Screen(640, 960, 1, 0, 0, false) { SetKind(uint32_t(ScreenId::kMap)); }
};

// The HUD as the window's tree holds it: emptied, with two popups over it, or in the
// signed-in game with its per-frame work running and the tab menu closed or open. The
// signed-in game's HUD is lent to the frame's tree and given back at the end.
class HudFrame {
public:
    enum eKind { eKind_Emptied, eKind_TwoPopups, eKind_TabClosed, eKind_TabOpen };

    explicit HudFrame(eKind _kind) : m_kind(_kind) {}
    ~HudFrame()
    {
        m_root->RemoveAllChildren();
        m_work.reset();
        Hud& hud = Hud::GetInstance();
        hud.Reset();
        if (m_hudHome != nullptr)
            m_hudHome->AddChild(&hud);
        else
            hud.SetCallbacks(nullptr);
    }

    bool Open(benchmark::State& _state)
    {
        const bool signedIn = m_kind == eKind_TabClosed || m_kind == eKind_TabOpen;
        if (signedIn ? !OpenGame(_state) : !LoadScreenPack(_state))
            return false;
        Engine::SetScreenSize(kWidth, kHeight);
        Hud& hud = Hud::GetInstance();
        hud.Reset();
        if (!signedIn)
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
        if (signedIn && !StartWork(_state))
            return false;
        std::vector<GUIScreen*> popups;
        if (m_kind == eKind_TwoPopups)
            popups = {m_notice.Get(), m_signIn.Get()};
        if (m_kind == eKind_TabOpen) {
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
        if (m_kind == eKind_TabOpen && CountMessageRows() != kMessageRows) {
            _state.SkipWithError("the messages tab does not show 50 rows");
            return false;
        }
        return true;
    }
    // The per-frame work still shows: the challenges badge reads its capped count, and an
    // open messages tab its 50 rows.
    bool IsWorkShown() const
    {
        const Button* challenges = Hud::GetInstance().GetTabButton(1);
        const TextLabel* badge = challenges != nullptr ? challenges->GetTextLabel("text_badge_text") : nullptr;
        return badge != nullptr && badge->IsVisible() && badge->GetText() == Hud::FormatBadgeCount(73)
               && (m_kind != eKind_TabOpen || CountMessageRows() == kMessageRows);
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
    // The signed-in game, its HUD taken out of the game's window for the frame's tree.
    bool OpenGame(benchmark::State& _state)
    {
        m_game = FriendsLivesGame::Get();
        if (m_game == nullptr) {
            _state.SkipWithError("the game did not sign in against the local backend");
            return false;
        }
        // The lives block's sparkles draw from the level's pack, as on the map.
        if (!GameHelper::IsResourcePackLoaded(GameHelper::eResourcePack_Level)
            && !GameHelper::LoadResourcePack(GameHelper::eResourcePack_Level)) {
            _state.SkipWithError("the level's pack did not load");
            return false;
        }
        Hud& hud = Hud::GetInstance();
        m_hudHome = hud.GetParent();
        if (m_hudHome != nullptr)
            m_hudHome->RemoveChild(&hud);
        return true;
    }
    // The friend's lives fetched from the mailbox, the sale running and the badges' counts.
    bool StartWork(benchmark::State& _state)
    {
        if (m_game->FetchMessages() != FriendsLivesGame::kLives) {
            _state.SkipWithError("the HUD did not fetch the friend's lives");
            return false;
        }
        if (!StartSale()) {
            _state.SkipWithError("the store-wide sale is not running");
            return false;
        }
        m_work = std::make_unique<HudPerFrameWork>();
        return true;
    }
    // The rows of the messages page the tab menu shows; 0 for none.
    int32_t CountMessageRows() const
    {
        const auto* tab = dynamic_cast<const MessagingTabView*>(m_tabMenu->GetCurrentView());
        const auto* page = tab != nullptr ? dynamic_cast<const MessagingScreen*>(tab->GetCurrentPage()) : nullptr;
        return page != nullptr && page->GetView() != nullptr ? page->GetView()->GetRowCount() : 0;
    }

    eKind m_kind;
    FriendsLivesGame* m_game = nullptr;
    Engine::Node* m_hudHome = nullptr;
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
BENCHMARK(BM_MapHudWithTwoPopupsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

// The reference: the same tree with the HUD disabled, its sections parked, and no popup.
void BM_EmptiedHudFrame(benchmark::State& _state)
{
    HudFrame frame(HudFrame::eKind_Emptied);
    if (frame.Open(_state))
        RunTimedFrames(_state, frame, kBudgetMs);
}
BENCHMARK(BM_EmptiedHudFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

void RunHudWork(benchmark::State& _state, HudFrame::eKind _kind)
{
    HudFrame frame(_kind);
    if (frame.Open(_state) && RunTimedFrames(_state, frame, kBudgetMs) && !frame.IsWorkShown())
        _state.SkipWithError("the badge or the 50 message rows are no longer shown");
}

void BM_MapHudWorkWithTabOpenFrame(benchmark::State& _state)
{
    RunHudWork(_state, HudFrame::eKind_TabOpen);
}
BENCHMARK(BM_MapHudWorkWithTabOpenFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(Runs(kSignedInFrames))
    ->Repetitions(Runs(kRepetitions))->ReportAggregatesOnly(true);

// The reference: the same signed-in frame with the tab menu closed.
void BM_MapHudWorkWithTabClosedFrame(benchmark::State& _state)
{
    RunHudWork(_state, HudFrame::eKind_TabClosed);
}
BENCHMARK(BM_MapHudWorkWithTabClosedFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(Runs(kSignedInFrames))
    ->Repetitions(Runs(kRepetitions))->ReportAggregatesOnly(true);

} // namespace
