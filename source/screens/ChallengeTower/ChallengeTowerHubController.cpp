#include "source/screens/ChallengeTower/ChallengeTowerHubController.h"

#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/ChallengeTower/ChallengeTowerMapScreen.h"
#include "source/screens/Loading/LoadingGraphics.h"

namespace Kelvane::Fizzgrove {

Button* EventHubChallengeTowerScreenController::LetsGoButton() const
{
    if (auto* panel = dynamic_cast<Dialog*>(m_model->m_panel))
        if (auto* button = dynamic_cast<Button*>(panel->FindWidget("button_lets_go", true)))
            return button;
    return m_model->m_okayButton;
}

void EventHubChallengeTowerScreenController::AddListeners()
{
    m_letsGo = m_model->m_event && m_model->m_event->GetStateIndex() == EventProperties::kStateActive;
    if (!m_letsGo) {
        EventHubScreenController::AddListeners();
        return;
    }
    if (m_model->m_backButton != nullptr)
        m_model->m_backButton->m_clickSignal.Connect({this, &EventHubScreenController::OnButton});
    m_connected = LetsGoButton();
    if (m_connected != nullptr)
        m_connected->m_clickSignal.Connect({this, &EventHubChallengeTowerScreenController::OnLetsGo});
}

void EventHubChallengeTowerScreenController::RemoveListeners()
{
    if (!m_letsGo) {
        EventHubScreenController::RemoveListeners();
        return;
    }
    if (m_model != nullptr && m_model->m_backButton != nullptr)
        m_model->m_backButton->m_clickSignal.Disconnect({this, &EventHubScreenController::OnButton});
    if (m_connected != nullptr)
        m_connected->m_clickSignal.Disconnect({this, &EventHubChallengeTowerScreenController::OnLetsGo});
    m_connected = nullptr;
}

void EventHubChallengeTowerScreenController::OnLetsGo(const Engine::String&)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    EventSaveDataService& records = player.GetEventSaveDataService();
    // A tower level the game stopped in counts as lost: the reset waits for this press.
    if (records.GetChallengeTowerResetProgress()) {
        player.CheckChallengeTowerReset(false);
        records.SetChallengeTowerResetProgress(false);
    }
    LoadingGraphics& overlay = LoadingGraphics::GetInstance();
    if (!overlay.IsShown())
        overlay.Show();
    RemoveListeners();
    if (auto* tower = Hud::GetInstance().ShowScreen<ChallengeTowerMapScreen>())
        tower->SetPendingAction(ChallengeTowerMapScreen::kActionGrandPrize);
}

} // namespace Kelvane::Fizzgrove
