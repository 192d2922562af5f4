#include "source/screens/SummaryScreen/SummaryScreenWinInfiniteLevel.h"

#include "engine/Core/Random.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/base/GameStats.h"
#include "source/game/effects/FireworkEffect.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/maphud/PanelWidget.h"
#include "source/screens/Map/MapScreen.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(SummaryScreenWinInfiniteLevel);

namespace {

constexpr int32_t kCountSound = 162;
constexpr uint32_t kContinuePulsePauseMs = 1000;
// The design canvas the fireworks are scattered over.
constexpr int32_t kDesignWidth = 640;
constexpr int32_t kDesignHeight = 960;

bool IsTransitioning()
{
    return GUIScreen::s_canShowScreen != nullptr && !GUIScreen::s_canShowScreen();
}

// The pigs the running endless game popped; 0 without one.
uint32_t RunningPigTotal()
{
    auto* screen = dynamic_cast<GameScreen*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId));
    Game* game = screen != nullptr ? screen->GetGame() : nullptr;
    return game != nullptr ? uint32_t(std::max(game->GetStats().GetStat(GameStats::kPigsPopped), 0)) : 0;
}

} // namespace

SummaryScreenWinInfiniteLevel::SummaryScreenWinInfiniteLevel() : GUIScreen(kLayoutName, uint32_t(kScreenId), 0) {}

SummaryScreenWinInfiniteLevel::~SummaryScreenWinInfiniteLevel() = default;

void SummaryScreenWinInfiniteLevel::OnLayoutLoaded()
{
    const uint32_t running = RunningPigTotal();
    m_countUp.Restart(running != 0 ? running : m_pigOverride);
    Game::SetOriginScreenName(Engine::String("summary_win_screen"));
    m_released = false;
    m_runningMs = 0.0f;
    Scene* root = GetLayout();
    for (const char* name : {"text_tour", "text_tour_start", "new_tournament"}) {
        if (Widget* hidden = FindPanelWidget(*this, "main", name))
            hidden->SetVisible(false);
    }
    m_particleLayer = root->FindWidget("particle_layer");
    if (auto* back = dynamic_cast<Button*>(FindPanelWidget(*this, "background", "button_back"))) {
        back->m_clickSignal.Disconnect({this, &SummaryScreenWinInfiniteLevel::OnButton});
        back->m_clickSignal.Connect({this, &SummaryScreenWinInfiniteLevel::OnButton});
    }
    if (auto* next = dynamic_cast<Button*>(FindPanelWidget(*this, "main", "button_continue"))) {
        next->m_clickSignal.Disconnect({this, &SummaryScreenWinInfiniteLevel::OnButton});
        next->m_clickSignal.Connect({this, &SummaryScreenWinInfiniteLevel::OnButton});
        Hud::AttachSquashPulse(next, kContinuePulsePauseMs);
    }
    m_countLabel = dynamic_cast<TextLabel*>(FindPanelWidget(*this, "main", "text_pig_total"));
    if (m_countLabel != nullptr)
        m_countLabel->SetText(Engine::String("0"), false);
    if (!m_countUp.IsDone()) {
        m_countingSound = true;
        AudioManager::GetInstance().PlaySound(kCountSound);
    }
    if (m_display != eDisplay_Hidden)
        SetDisplay(eDisplay_Hidden);
}

void SummaryScreenWinInfiniteLevel::SetDisplay(int32_t _state)
{
    if (_state == m_display)
        return;
    m_display = _state;
    if (Scene* root = GetLayout())
        root->SetVisible(_state != eDisplay_Hidden);
}

void SummaryScreenWinInfiniteLevel::OnTransitionInDone()
{
    // The base hands the buttons their touches back once the slide is over.
    GUIScreen::OnTransitionInDone();
    SetDisplay(eDisplay_Showing);
    StartFirework();
    SetDisplay(eDisplay_Running);
}

void SummaryScreenWinInfiniteLevel::StartFirework()
{
    if (m_particleLayer == nullptr)
        return;
    const float e = float(Engine::RandomRange(0, 9)) * 0.1f;
    const Engine::Vec2 at(float(Engine::RandomRange(0, kDesignWidth - 1)), float(Engine::RandomRange(0, kDesignHeight - 1)));
    m_fireworks.push_back(std::make_unique<FireworkEffect>(m_particleLayer, at, kFireworkTexture, 5 + int32_t(5.0f * e),
                                                           400 + int32_t(200.0f * e), 0, 10.0f + 15.0f * e, 1.0f + e));
}

void SummaryScreenWinInfiniteLevel::UpdateScreen(uint32_t _frameTime)
{
    if (m_leavePending && !IsTransitioning()) {
        m_leavePending = false;
        Leave();
        return;
    }
    if (m_display != eDisplay_Running)
        return;
    m_runningMs += float(_frameTime);
    for (auto& firework : m_fireworks)
        firework->Update(_frameTime);
    std::erase_if(m_fireworks, [](const std::unique_ptr<FireworkEffect>& _firework) { return !_firework->IsActive(); });
    if (m_fireworks.size() < kFireworksKept)
        StartFirework();
    if (m_countUp.IsDone()) {
        if (m_countingSound)
            AudioManager::GetInstance().StopSound(kCountSound);
        m_countingSound = false;
        return;
    }
    m_countUp.Advance(2.0f * float(_frameTime));
    if (m_countLabel != nullptr)
        m_countLabel->SetText(Engine::String::FromInt(int32_t(m_countUp.current)), false);
}

bool SummaryScreenWinInfiniteLevel::HandleBack()
{
    // During a transition the leave waits for its end; pressing again adds nothing.
    if (IsTransitioning())
        m_leavePending = true;
    else
        Leave();
    return true;
}

void SummaryScreenWinInfiniteLevel::Leave()
{
    ++m_leaves;
    if (ProgressLogic::GetInstance().HasPlayer())
        ProgressLogic::GetInstance().GetPlayer()->RequestCloudSync();
    if (auto* map = Hud::GetInstance().ShowScreen<MapScreen>(0, false, false, true, false))
        map->SetMap(MapScreen::eAction_MetaScreen);
}

void SummaryScreenWinInfiniteLevel::OnLayoutUnloaded()
{
    m_fireworks.clear();
    m_countLabel = nullptr;
    m_particleLayer = nullptr;
    if (!m_released) {
        m_released = true;
        m_countUp.elapsed = 0.0f;
        m_countUp.current = 0;
        m_leavePending = false;
    }
    if (m_countingSound) {
        AudioManager::GetInstance().StopSound(kCountSound);
        m_countingSound = false;
    }
    AudioManager::GetInstance().StopMusic();
}

} // namespace Kelvane::Fizzgrove
