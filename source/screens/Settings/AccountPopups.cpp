/*
 * Wires the buttons of two popups to their handlers and takes the wiring down again. Both follow
 * one path: the layout loads, buttons are looked up and connected, a press closes the popup or
 * asks another part of the game to act, and the start of the slide-out runs the opener's callback.
 * Unloading drops the callbacks and the button pointers, so an opener has to set its callback
 * again for each showing. The account popup also listens to the connection manager and redraws its
 * logout button on a state change.
 */
#include "source/screens/Settings/AccountPopups.h"

#include "engine/Core/Class.h"
#include "engine/Core/Log.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/screens/SettingsMenuScreen.h"
#include "source/state/ConnectionManager.h"
#include "source/state/SignInFlow.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(SettingsLogoutMenuScreen);
KELVANE_REGISTER_CLASS(QuitGameScreen);

namespace {

// How a button that cannot be used now is drawn.
constexpr float kUnavailableAlpha = 0.5f;
// The layout's font for the button's words, and a smaller one for the longer state text, which
// keeps clear of the icon beside it.
constexpr uint32_t kLabelFont = 0x39BB1F2A;
constexpr uint32_t kSmallLabelFont = 0x39BA1EE6;

// Looks in the dialog first, then in that dialog for the button, checking the type of both. A
// missing dialog and a missing button end in the same log line and a null result, so callers must
// test what they get; a faulty layout then costs only that button.
Button* FindButton(GUIScreen& _screen, const char* _layout, const char* _dialog, const char* _name)
{
    auto* dialog = dynamic_cast<Dialog*>(_screen.GetLayout()->FindWidget(_dialog));
    auto* button = dialog != nullptr ? dynamic_cast<Button*>(dialog->FindWidget(_name)) : nullptr;
    if (button == nullptr)
        Engine::LogError((std::string(_layout) + ": no button \"" + _name + "\" in \"" + _dialog + "\"").c_str());
    return button;
}

} // namespace

SettingsLogoutMenuScreen::SettingsLogoutMenuScreen() : GUIScreen(kLayoutName, uint32_t(kScreenId), 0) {}

SettingsLogoutMenuScreen::~SettingsLogoutMenuScreen()
{
    ConnectionManager::GetInstance().onStateChanged.Disconnect({this, &SettingsLogoutMenuScreen::OnConnectionChanged});
}

void SettingsLogoutMenuScreen::OnLayoutLoaded()
{
    for (auto [dialog, name] : {std::pair{"background", "button_back"}, std::pair{"main", "button_credits"},
                                std::pair{"main", "button_logout"}, std::pair{"main", "button_privacy"}}) {
        if (Button* button = FindButton(*this, kLayoutName, dialog, name)) {
            button->m_clickSignal.Connect({this, &SettingsLogoutMenuScreen::OnButtonClicked});
            // Only buttons that were found and connected go in here, so unloading can walk the
            // list without null checks.
            m_Bound.push_back(button);
            if (std::string(name) == "button_logout")
                m_LogoutButton = button;
        }
    }
    // Painted once by hand, so the button shows the present state before the first change arrives.
    RefreshLogoutButton();
    ConnectionManager::GetInstance().onStateChanged.Connect({this, &SettingsLogoutMenuScreen::OnConnectionChanged});
}

void SettingsLogoutMenuScreen::OnButtonClicked(const Engine::String& _button)
{
    if (_button == "button_back") {
        OnBack(_button);
    } else if (_button == "button_credits") {
        // Brought back after a popup set it aside, it has lost its opener's callback: the
        // credits open all the same, setting this popup aside until they close.
        if (m_OnCreditsRequested)
            m_OnCreditsRequested();
        else
            Hud::GetInstance().ShowScreenByClassName("CreditsScreen", 1);
    } else if (_button == "button_logout") {
        // Asked again at the press, since the button's touch state is only as recent as the last
        // refresh. Without a sign-in flow the press does nothing.
        if (ConnectionManager::GetInstance().IsConnected()) {
            if (SignInFlow* flow = SignInFlow::Find())
                flow->Logout(false);
        }
    } else if (_button == "button_privacy") {
        // A plain function pointer shared with the settings menu; while it is unset, the press has
        // no effect.
        if (SettingsMenuScreen::s_openPrivacyPage != nullptr)
            SettingsMenuScreen::s_openPrivacyPage();
    }
}

void SettingsLogoutMenuScreen::OnConnectionChanged(int32_t /*_state*/)
{
    RefreshLogoutButton();
}

void SettingsLogoutMenuScreen::RefreshLogoutButton()
{
    // A connection change can also reach a popup whose layout has no logout button.
    if (m_LogoutButton == nullptr)
        return;
    const bool connected = ConnectionManager::GetInstance().IsConnected();
    // Exactly one of the two pictures shows. Signed out, that is "fb_grey", with touch off, alpha
    // 0.5 and the smaller font; connected, it is "fb_blue", with touch on and alpha 1.
    if (Widget* grey = m_LogoutButton->FindWidget("fb_grey", true))
        grey->SetVisible(!connected);
    if (Widget* blue = m_LogoutButton->FindWidget("fb_blue", true))
        blue->SetVisible(connected);
    m_LogoutButton->SetTouchEnabled(connected);
    // A player who is not signed in has nothing to log out of: the button says so and looks
    // disabled rather than offering an action that does nothing.
    if (auto* label = dynamic_cast<TextLabel*>(m_LogoutButton->FindWidget("text_label", true))) {
        label->SetFont(connected ? kLabelFont : kSmallLabelFont);
        label->SetText(connected ? "Log out" : "Signed out", false);
    }
    m_LogoutButton->SetAlpha(connected ? 1.0f : kUnavailableAlpha);
}

void SettingsLogoutMenuScreen::OnTransitionOutStarted()
{
    GUIScreen::OnTransitionOutStarted();
    if (m_OnClosed)
        m_OnClosed();
}

// Undoes OnLayoutLoaded. The button pointers own nothing, so they are cleared with the layout, and
// a null logout button turns a later refresh into a no-op.
void SettingsLogoutMenuScreen::OnLayoutUnloaded()
{
    ConnectionManager::GetInstance().onStateChanged.Disconnect({this, &SettingsLogoutMenuScreen::OnConnectionChanged});
    for (Button* button : m_Bound)
        button->m_clickSignal.Disconnect({this, &SettingsLogoutMenuScreen::OnButtonClicked});
    m_Bound.clear();
    m_OnClosed = nullptr;
    m_OnCreditsRequested = nullptr;
    m_LogoutButton = nullptr;
}

void SettingsLogoutMenuScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen(true);
}

QuitGameScreen::QuitGameScreen() : GUIScreen(kLayoutName, uint32_t(kScreenId), 0) {}

void QuitGameScreen::OnLayoutLoaded()
{
    m_NoButton = FindButton(*this, kLayoutName, "main", "button_no");
    m_YesButton = FindButton(*this, kLayoutName, "main", "button_yes");
    for (Button* button : {m_NoButton, m_YesButton}) {
        if (button != nullptr)
            button->m_clickSignal.Connect({this, &QuitGameScreen::OnAnswer});
    }
}

// Yes and no take the same way out: OnBack ignores the name it is given, so the closing callback
// is not told which button was pressed.
void QuitGameScreen::OnAnswer(const Engine::String& _button)
{
    OnBack(_button);
}

void QuitGameScreen::OnTransitionOutStarted()
{
    GUIScreen::OnTransitionOutStarted();
    if (m_OnClosed)
        m_OnClosed();
}

void QuitGameScreen::OnLayoutUnloaded()
{
    for (Button* button : {m_NoButton, m_YesButton}) {
        if (button != nullptr)
            button->m_clickSignal.Disconnect({this, &QuitGameScreen::OnAnswer});
    }
    m_NoButton = nullptr;
    m_YesButton = nullptr;
    m_OnClosed = nullptr;
}

void QuitGameScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen(true);
}

} // namespace Kelvane::Fizzgrove
