/*
 * Finds the buttons and incentive widgets of a loaded layout, wires the clicks to handlers, and
 * turns a press into a sign-in or sign-out by the connection state. The popup and the tab form
 * share this code and differ in the layout and widget names passed to the constructor and in their
 * override of Connect. Widget pointers are valid only between OnLayoutLoaded and OnLayoutUnloaded.
 * Closing by itself takes two steps: the end of the slide-in sets a flag, and a later UpdateScreen
 * pops the screen.
 */
#include "source/screens/ConnectionScreens/ConnectionNeededScreen.h"

#include "engine/Core/Log.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/ConnectionScreens/TabFormSize.h"
#include "source/state/ConnectionManager.h"
#include "source/state/SignInFlow.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(ConnectionNeededScreen);
KELVANE_REGISTER_CLASS(ConnectionNeededScreenTab);

namespace {

// Gives null, with one log line, when the root is null, the dialog is absent or of another type,
// or the button is; callers must check the result.
Button* FindButton(const Scene* _root, const char* _dialog, const char* _button, const char* _layout)
{
    auto* dialog = _root != nullptr ? dynamic_cast<Dialog*>(_root->FindWidget(_dialog)) : nullptr;
    auto* button = dialog != nullptr ? dynamic_cast<Button*>(dialog->FindWidget(_button)) : nullptr;
    if (button == nullptr)
        Engine::LogError((std::string(_layout) + ": no button \"" + _button + "\" in the dialog \"" + _dialog + "\"")
                             .c_str());
    return button;
}

} // namespace

ConnectionNeededScreen::ConnectionNeededScreen(int32_t /*_variant*/)
    : GUIScreen(kLayoutName, kScreenId, 0), m_Layout(kLayoutName),
      m_Names{"main", "button_connect", "background", "back_button"}
{
}

// The layout and widget names are kept as raw pointers, not copied, so they must outlive the
// screen; string literals do.
ConnectionNeededScreen::ConnectionNeededScreen(const char* _layout, const ButtonNames& _names,
                                               const TabFormSize& _size)
    : GUIScreen(_layout, kScreenId, 0, _size.width, _size.height, _size.scale, 0.0f, 0.0f), m_Layout(_layout),
      m_Names(_names)
{
}

void ConnectionNeededScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    m_ConnectButton = FindButton(root, m_Names.connectDialog, m_Names.connect, m_Layout);
    m_CloseButton = FindButton(root, m_Names.closeDialog, m_Names.close, m_Layout);
    if (m_ConnectButton != nullptr)
        m_ConnectButton->m_clickSignal.Connect({this, &ConnectionNeededScreen::OnConnectPressed});
    if (m_CloseButton != nullptr)
        m_CloseButton->m_clickSignal.Connect({this, &ConnectionNeededScreen::OnBack});
    // The incentive widgets are searched for in the connect button's dialog, which in the popup is
    // not the one holding the close button.
    auto* dialog = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget(m_Names.connectDialog)) : nullptr;
    const auto find = [dialog](const char* _name) { return dialog != nullptr ? dialog->FindWidget(_name) : nullptr; };
    m_IncentiveCoins = find("image_coins");
    m_IncentiveAmount = find("incentive_amount");
    m_IncentiveFree = find("incentive_free");
    // A layout loaded again must not inherit a close left pending from an earlier showing.
    m_ClosePending = false;
    // Without a player the incentive widgets keep the visibility and text the layout gave them.
    ProgressLogic& progress = ProgressLogic::GetInstance();
    if (!progress.HasPlayer())
        return;
    // The reward is shown only to a player not yet connected to Facebook; for the others all three
    // widgets are hidden.
    const bool offered = !progress.GetPlayer()->IsConnectedToFacebook();
    if (auto* amount = dynamic_cast<TextLabel*>(m_IncentiveAmount))
        amount->SetText(Engine::String(std::to_string(SignInFlow::GetSignInGoldAmount()).c_str()), false);
    for (Widget* widget : {m_IncentiveCoins, m_IncentiveAmount, m_IncentiveFree}) {
        if (widget != nullptr)
            widget->SetVisible(offered);
    }
}

// Disconnects with the same object and method pairs used on loading, and does so before the
// pointers are cleared, since afterwards the buttons could no longer be reached.
void ConnectionNeededScreen::OnLayoutUnloaded()
{
    if (m_ConnectButton != nullptr)
        m_ConnectButton->m_clickSignal.Disconnect({this, &ConnectionNeededScreen::OnConnectPressed});
    if (m_CloseButton != nullptr)
        m_CloseButton->m_clickSignal.Disconnect({this, &ConnectionNeededScreen::OnBack});
    m_ConnectButton = m_CloseButton = nullptr;
    m_IncentiveCoins = m_IncentiveAmount = m_IncentiveFree = nullptr;
}

// Only marks the close; popping waits for UpdateScreen, where the Hud can be asked whether it is
// ready.
void ConnectionNeededScreen::OnTransitionInDone()
{
    GUIScreen::OnTransitionInDone();
    if (ConnectionManager::GetInstance().IsOnlineAndConnected())
        m_ClosePending = true;
}

// While the Hud can't show a screen the flag stays set, so the close is tried again on the next
// update. With auto-close off it also stays set, and turning auto-close on later lets the close go
// ahead.
void ConnectionNeededScreen::UpdateScreen(uint32_t /*_frameTime*/)
{
    Hud& hud = Hud::GetInstance();
    if (!m_AutoClose || !m_ClosePending || !hud.CanShowScreen())
        return;
    // Cleared before the pop so that one slide-in leads to one pop, even if another update
    // follows.
    m_ClosePending = false;
    hud.PopScreen();
}

void ConnectionNeededScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen();
}

// Connect is virtual, so the one click handler wired in OnLayoutLoaded reaches the tab's own rules
// as well.
void ConnectionNeededScreen::OnConnectPressed(const Engine::String& /*_button*/)
{
    Connect();
}

// In a state other than the three tested here a press does nothing.
void ConnectionNeededScreen::Connect()
{
    const int32_t state = ConnectionManager::GetInstance().GetState();
    // Offline no connection was ever tried (state unknown): as signed out, the connected action
    // tells the player there is no connection rather than the button doing nothing.
    if (state == ConnectionManager::eConnection_Disconnected || state == ConnectionManager::eConnection_Unknown)
        Hud::GetInstance().OnConnectedAction();
    else if (state == ConnectionManager::eConnection_Connected)
        Hud::SignOut();
}

// Both buttons sit in the dialog "main". The size is taken once, at construction: at a layout
// scale of 1.5 the form is 640 * 1.5 = 960 wide and as high as the screen.
ConnectionNeededScreenTab::ConnectionNeededScreenTab()
    : ConnectionNeededScreen(kLayoutName, {"main", "connect_button", "main", "close_button"}, TabFormSize::Current())
{
    SetOpenSound(kSoundNone);
    SetCloseSound(kSoundNone);
}

// The base must run first, as it finds and wires the buttons; the close button stays connected and
// is merely hidden.
void ConnectionNeededScreenTab::OnLayoutLoaded()
{
    ConnectionNeededScreen::OnLayoutLoaded();
    auto* dialog = GetLayout() != nullptr ? dynamic_cast<Dialog*>(GetLayout()->FindWidget("main")) : nullptr;
    if (Widget* close = dialog != nullptr ? dialog->FindWidget("close_button") : nullptr)
        close->SetVisible(false);
}

// The token is tested before the connected state, so a connected session with a token goes to the
// connected action and only one without a token signs out. Unlike in the base, the unknown state
// without a token does nothing.
void ConnectionNeededScreenTab::Connect()
{
    ConnectionManager& connection = ConnectionManager::GetInstance();
    if (connection.GetState() == ConnectionManager::eConnection_Disconnected || connection.HasAccessToken())
        Hud::GetInstance().OnConnectedAction();
    else if (connection.GetState() == ConnectionManager::eConnection_Connected)
        Hud::SignOut();
}

} // namespace Kelvane::Fizzgrove
