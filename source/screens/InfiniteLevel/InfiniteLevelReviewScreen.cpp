/*
 * Ties the review popup's parts to its layout: loading builds the view and then the controller on
 * top of it, and each frame passes its time to the controller. The leaderboard request goes out
 * before the controller starts its wait. The continue button and the back key share OnContinue,
 * which looks up the pending reward at the moment of the press.
 */
#include "source/screens/InfiniteLevel/InfiniteLevelReviewScreen.h"

#include "engine/Application/Application.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/EventReward/EventRewardScreen.h"
#include "source/screens/InfiniteLevel/InfiniteLevelReviewController.h"
#include "source/screens/InfiniteLevel/InfiniteLevelReviewView.h"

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
    // A controller from an earlier load still refers to the old view, so it goes before that view
    // is replaced.
    m_controller.reset();
    m_view = std::make_unique<InfiniteLevelReviewView>(GetLayout());
    if (InfiniteLevelManager* endless = Endless())
        endless->GetLeaderboard().RequestLeaderboard("");
    if (Button* button = m_view->GetContinueButton()) {
        // Disconnecting first keeps a single connection, so one tap runs OnContinue once.
        button->m_clickSignal.Disconnect({this, &InfiniteLevelReviewScreen::OnContinueClicked});
        button->m_clickSignal.Connect({this, &InfiniteLevelReviewScreen::OnContinueClicked});
        Hud::AttachSquashPulse(button, kContinuePulsePauseMs);
    }
    m_controller = std::make_unique<InfiniteLevelReviewController>(*m_view);
}

void InfiniteLevelReviewScreen::OnLayoutUnloaded()
{
    // The controller works on the view's widgets: it goes first.
    m_controller.reset();
    m_view.reset();
}

void InfiniteLevelReviewScreen::UpdateScreen(uint32_t _frameTime)
{
    // Frames can come before the layout is loaded or after it is gone; there is no controller
    // then.
    if (m_controller)
        m_controller->Update(float(_frameTime));
}

void InfiniteLevelReviewScreen::GainFocus()
{
    GUIScreen::GainFocus();
    if (Button* button = m_view != nullptr ? m_view->GetContinueButton() : nullptr)
        button->SetTouchEnabled(true);
}

void InfiniteLevelReviewScreen::OnContinue()
{
    const PendingEventReward* reward = FirstPendingReward();
    // The type counts, not just the presence: a first reward from another event closes the popup
    // as if none waited.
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
