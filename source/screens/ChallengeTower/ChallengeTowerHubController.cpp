/*
 * Connects the buttons of the tower's hub panel and opens the tower map. Initialise puts the
 * tower's picture in place, AddListeners decides from the event's state whether the main button
 * enters the tower or closes the hub, and RemoveListeners undoes that same choice. OnLetsGo
 * settles a pending tower reset before it moves on to the map.
 */
#include "source/screens/ChallengeTower/ChallengeTowerHubController.h"

#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/ChallengeTower/ChallengeTowerHubPanel.h"
#include "source/screens/ChallengeTower/ChallengeTowerMapScreen.h"
#include "source/screens/Loading/LoadingGraphics.h"

namespace Kelvane::Fizzgrove {

// Falls back to the okay button when the model is of another kind or its panel has no let's-go
// button; the result may still be null.
Button* EventHubChallengeTowerScreenController::LetsGoButton() const
{
    if (const auto* tower = dynamic_cast<const EventHubChallengeTowerScreenModel*>(m_model);
        tower != nullptr && tower->m_letsGoButton != nullptr)
        return tower->m_letsGoButton;
    return m_model->m_okayButton;
}

void EventHubChallengeTowerScreenController::Initialise(EventHubScreenModel* _model, EventHubScreenView* _view)
{
    EventHubScreenController::Initialise(_model, _view);
    if (auto* tower = dynamic_cast<EventHubChallengeTowerScreenModel*>(m_model);
        tower != nullptr && tower->m_towerImage != nullptr && m_model->m_event)
        tower->m_towerImage->SetTexture(m_model->m_event->GetSecondIconId(), false);
    if (m_model->m_eventImage != nullptr)
        m_model->m_eventImage->SetVisible(false);
}

void EventHubChallengeTowerScreenController::AddListeners()
{
    // Stored rather than asked for again later: the event may end while the hub is open, and
    // RemoveListeners must disconnect the handler that was really connected.
    m_letsGo = m_model->m_event && m_model->m_event->GetStateIndex() == EventProperties::kStateActive;
    // Back closes the hub either way; okay too unless it is the let's-go button.
    Button* letsGo = LetsGoButton();
    // Skips the main button, which gets its one handler below. When okay stands in for let's go,
    // it would otherwise close the hub and open the tower on one press.
    for (Button* button : {m_model->m_okayButton, m_model->m_backButton})
        if (button != nullptr && button != letsGo)
            button->m_clickSignal.Connect({this, &EventHubScreenController::OnButton});
    m_connected = letsGo;
    if (m_connected == nullptr)
        return;
    if (m_letsGo)
        m_connected->m_clickSignal.Connect({this, &EventHubChallengeTowerScreenController::OnLetsGo});
    else
        m_connected->m_clickSignal.Connect({this, &EventHubScreenController::OnButton});
}

void EventHubChallengeTowerScreenController::RemoveListeners()
{
    // The destructor comes here too, so a controller that was never initialised has no model yet.
    // A model that is set must still be alive at this point.
    if (m_model == nullptr)
        return;
    for (Button* button : {m_model->m_okayButton, m_model->m_backButton})
        if (button != nullptr && button != m_connected)
            button->m_clickSignal.Disconnect({this, &EventHubScreenController::OnButton});
    if (m_connected != nullptr) {
        if (m_letsGo)
            m_connected->m_clickSignal.Disconnect({this, &EventHubChallengeTowerScreenController::OnLetsGo});
        else
            m_connected->m_clickSignal.Disconnect({this, &EventHubScreenController::OnButton});
    }
    // A second call, such as the destructor's after OnLetsGo, then leaves the main button alone.
    m_connected = nullptr;
}

void EventHubChallengeTowerScreenController::OnLetsGo(const Engine::String&)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    EventSaveDataService& records = player.GetEventSaveDataService();
    // A tower level the game stopped in counts as lost: the reset waits for this press.
    if (records.GetChallengeTowerResetProgress()) {
        player.CheckChallengeTowerReset(false);
        // Cleared once the reset has been carried out, so the next press does not repeat it.
        records.SetChallengeTowerResetProgress(false);
    }
    LoadingGraphics& overlay = LoadingGraphics::GetInstance();
    if (!overlay.IsShown())
        overlay.Show();
    // Done before the map is asked for, so a second press during the change of screens cannot open
    // it twice.
    RemoveListeners();
    if (auto* tower = Hud::GetInstance().ShowScreen<ChallengeTowerMapScreen>())
        tower->SetPendingAction(ChallengeTowerMapScreen::kActionGrandPrize);
}

} // namespace Kelvane::Fizzgrove
