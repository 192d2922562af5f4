/*
 * Closes on one path and runs the streak panel on another, depending on whether an event was found
 * when the layout loaded. The model is set up from the layout and the event, the view from the
 * model, and both stay null without an event, so later calls test them first. Button clicks, the
 * back key and the return to the foreground all end in OnBack.
 */
#include "source/screens/WinStreakInfoScreen.h"

#include "engine/Core/EventChannel.h"
#include "engine/Core/Log.h"
#include "engine/Scenegraph/Window.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/gui/Button.h"
#include "source/maphud/Hud.h"
#include "source/screens/EventHub/WinStreakInfoPanel.h"

namespace Kelvane::Fizzgrove {

WinStreakInfoScreen::WinStreakInfoScreen() : GUIScreen(kLayoutName, uint32_t(ScreenId::kModeInfo), 0) {}

WinStreakInfoScreen::~WinStreakInfoScreen()
{
    Engine::DidBecomeActiveChannel.RemoveListener(this, &WinStreakInfoScreen::OnBecameActive);
}

void WinStreakInfoScreen::OnLayoutLoaded()
{
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->FindEvent(kEventType) : nullptr;
    if (!event) {
        Engine::LogError("WinStreakInfoScreen: opened with no win-streak event");
        return;
    }
    m_model = std::make_unique<WinStreakInfoScreenModel>();
    m_view = std::make_unique<WinStreakInfoScreenView>();
    m_model->Initialise(GetLayout(), event);
    m_view->Initialise(m_model.get());
    ConnectButtons(true);
}

void WinStreakInfoScreen::OnLayoutUnloaded()
{
    // The buttons are reached through the model, so they are disconnected before it is reset.
    if (m_model != nullptr)
        ConnectButtons(false);
    m_view.reset();
    m_model.reset();
}

void WinStreakInfoScreen::ConnectButtons(bool _connect)
{
    for (Button* button : {m_model->m_backButton, m_model->m_okayButton}) {
        if (button == nullptr)
            continue;
        if (_connect)
            button->m_clickSignal.Connect({this, &WinStreakInfoScreen::OnBack});
        else
            button->m_clickSignal.Disconnect({this, &WinStreakInfoScreen::OnBack});
    }
}

void WinStreakInfoScreen::UpdateScreen(uint32_t _elapsedMs)
{
    if (Engine::Window::s_instance != nullptr && Engine::Window::s_instance->IsTransitioning())
        return;
    // A null view with a bound layout means that no event was found; before the layout is bound it
    // only means that loading has not finished, so the screen waits.
    if (m_view == nullptr) {
        if (IsLayoutBound())
            Hud::GetInstance().PopScreen(true);
        return;
    }
    m_view->Update(_elapsedMs);
}

void WinStreakInfoScreen::OnTransitionInStarted()
{
    GUIScreen::OnTransitionInStarted();
    // Removing first leaves one registration even if the transition in starts twice.
    Engine::DidBecomeActiveChannel.RemoveListener(this, &WinStreakInfoScreen::OnBecameActive);
    Engine::DidBecomeActiveChannel.AddListener(this, &WinStreakInfoScreen::OnBecameActive);
}

void WinStreakInfoScreen::OnTransitionOutStarted()
{
    GUIScreen::OnTransitionOutStarted();
    Engine::DidBecomeActiveChannel.RemoveListener(this, &WinStreakInfoScreen::OnBecameActive);
}

void WinStreakInfoScreen::GainFocus()
{
    GUIScreen::GainFocus();
    if (m_model != nullptr && m_model->m_okayButton != nullptr)
        m_model->m_okayButton->SetActive(true);
}

void WinStreakInfoScreen::OnBack(const Engine::String& /*_source*/)
{
    // PopScreen acts on the Hud, not on this screen, so a click or a return to the foreground
    // while another screen lies on top must do nothing.
    if (Hud::GetInstance().GetTopScreen() == this)
        Hud::GetInstance().PopScreen(true);
}

bool WinStreakInfoScreen::HandleBack()
{
    OnBack("BackKey");
    return true;
}

} // namespace Kelvane::Fizzgrove
