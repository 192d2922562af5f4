#include "source/screens/InfiniteLevel/InfiniteLevelInfoScreen.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "source/gui/Button.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/maphud/PanelWidget.h"
#include "source/screens/InfiniteLevel/RewardListScreen.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(InfiniteLevelInfoScreen);

void InfiniteLevelInfoScreen::OnLayoutLoaded()
{
    if (auto* close = dynamic_cast<Button*>(FindPanelWidget(*this, "main", "button_close"))) {
        close->m_clickSignal.Disconnect({this, &InfiniteLevelInfoScreen::OnClose});
        close->m_clickSignal.Connect({this, &InfiniteLevelInfoScreen::OnClose});
    }
    if (auto* rewards = dynamic_cast<Button*>(FindPanelWidget(*this, "main", "meta_rewards_button"))) {
        rewards->m_clickSignal.Disconnect({this, &InfiniteLevelInfoScreen::OnRewards});
        rewards->m_clickSignal.Connect({this, &InfiniteLevelInfoScreen::OnRewards});
    }
    InfiniteLevelManager* endless = Endless();
    const auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    const auto* link = services != nullptr ? services->GetService<Crosslane_Legacy::ConnectivityService>() : nullptr;
    InfiniteLevelLeaderboardScreen::View view;
    view.root = GetLayout();
    view.online = link != nullptr && link->IsConnected();
    view.nextResetTime = InfiniteLevelManager::GetNextResetTime();
    if (endless != nullptr) {
        view.client = &endless->GetLeaderboard();
        view.weeklyEnabled = endless->IsWeeklyFeatureEnabled();
        view.weeklyShown = endless->IsRealWeeklyLeaderboardShown();
        view.dailyRewards = endless->GetRewardTierUI(InfiniteLevelUtils::eRecurrence_Daily);
        for (size_t slot = 0; slot < view.dailyRewards.size(); ++slot)
            view.requirements.push_back(endless->GetRewardRequirement(InfiniteLevelUtils::eRecurrence_Daily, int32_t(slot)));
    }
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        view.collectedForDay = player->GetInfiniteLevelSaveData().collected_for_day;
    m_panel = std::make_unique<InfiniteLevelLeaderboardScreen>();
    m_panel->Init(view);
}

InfiniteLevelManager* InfiniteLevelInfoScreen::Endless()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<InfiniteLevelManager>() : nullptr;
}

void InfiniteLevelInfoScreen::OnRewards(const Engine::String& /*_button*/)
{
    Hud::GetInstance().ShowPopup<RewardListScreen>();
}

void InfiniteLevelInfoScreen::OnLayoutUnloaded()
{
    m_panel.reset();
}

void InfiniteLevelInfoScreen::UpdateScreen(uint32_t _frameTime)
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (m_panel)
        m_panel->Update(float(_frameTime), player != nullptr ? player->GetInfiniteLevelTickets() : 0);
}

bool InfiniteLevelInfoScreen::HandleBack()
{
    Hud::GetInstance().PopScreen();
    return true;
}

} // namespace Kelvane::Fizzgrove
