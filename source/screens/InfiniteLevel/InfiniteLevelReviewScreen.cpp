#include "source/screens/InfiniteLevel/InfiniteLevelReviewScreen.h"

#include "engine/Application/Application.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/maphud/PanelWidget.h"
#include "source/screens/EventReward/EventRewardScreen.h"
#include "source/screens/InfiniteLevel/InfiniteLevelReviewController.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(InfiniteLevelReviewScreen);

namespace {

InfiniteLevelManager* Endless()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<InfiniteLevelManager>() : nullptr;
}

const PendingEventReward* FirstPendingReward()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr ? player->GetFirstPendingEventReward() : nullptr;
}

} // namespace

InfiniteLevelReviewScreen::InfiniteLevelReviewScreen() : GUIScreen(kLayoutName, ScreenId::kModeInfo, 0) {}

InfiniteLevelReviewScreen::~InfiniteLevelReviewScreen() = default;

void InfiniteLevelReviewScreen::OnLayoutLoaded()
{
    InfiniteLevelManager* endless = Endless();
    if (endless != nullptr)
        endless->GetLeaderboard().RequestLeaderboard("");
    m_continueButton = dynamic_cast<Button*>(FindPanelWidget(*this, "main", "button_continue"));
    if (m_continueButton != nullptr) {
        m_continueButton->m_clickSignal.Disconnect({this, &InfiniteLevelReviewScreen::OnContinueClicked});
        m_continueButton->m_clickSignal.Connect({this, &InfiniteLevelReviewScreen::OnContinueClicked});
        Hud::AttachSquashPulse(m_continueButton, kContinuePulsePauseMs);
    }
    m_controller = std::make_unique<InfiniteLevelReviewController>(
        GetLayout(), endless != nullptr && endless->IsWeeklyFeatureEnabled(), FirstPendingReward());
}

void InfiniteLevelReviewScreen::OnLayoutUnloaded()
{
    m_controller.reset();
    m_continueButton = nullptr;
}

void InfiniteLevelReviewScreen::UpdateScreen(uint32_t _frameTime)
{
    if (m_controller)
        m_controller->Update(float(_frameTime));
}

void InfiniteLevelReviewScreen::GainFocus()
{
    GUIScreen::GainFocus();
    if (m_continueButton != nullptr)
        m_continueButton->SetTouchEnabled(true);
}

void InfiniteLevelReviewScreen::OnContinue()
{
    const PendingEventReward* reward = FirstPendingReward();
    if (reward != nullptr && reward->type == PendingEventReward::kInfiniteLevelWeekly)
        Hud::GetInstance().ShowScreenByName<EventRewardScreen>(Engine::String(kWeeklyRewardScreen), 0, false, true, true);
    else
        Hud::GetInstance().PopScreen(true);
}

bool InfiniteLevelReviewScreen::HandleBack()
{
    OnContinue();
    return true;
}

} // namespace Kelvane::Fizzgrove
