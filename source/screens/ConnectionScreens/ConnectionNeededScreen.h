#pragma once
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;
struct TabFormSize;
class Widget;

// Asks the player to connect to the social network: a connect button with the
// sign-in incentive and a close button. Opened while the player is already signed
// in (and online) it closes itself once it has slid in, unless told not to.
class ConnectionNeededScreen : public GUIScreen {
    KELVANE_CLASS(ConnectionNeededScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_connect_now_centered.json";
    static constexpr int32_t kScreenId = 30;

    explicit ConnectionNeededScreen(int32_t _variant = 0);

    void SetAutoClose(bool _autoClose) { m_AutoClose = _autoClose; }
    bool IsClosePending() const { return m_ClosePending; }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnTransitionInDone() override;
    void UpdateScreen(uint32_t _frameTime) override;
    // Closes the popup through the router.
    void OnBack(const Engine::String& _source) override;
    void OnConnectPressed(const Engine::String& _button);

protected:
    // Where a form finds its two buttons.
    struct ButtonNames {
        const char* connectDialog;
        const char* connect;
        const char* closeDialog;
        const char* close;
    };
    ConnectionNeededScreen(const char* _layout, const ButtonNames& _names, const TabFormSize& _size);
    // The connect button's effect by the login state.
    virtual void Connect();

private:
    const char* m_Layout;
    ButtonNames m_Names;
    bool m_AutoClose = true;
    bool m_ClosePending = false;
    Button* m_ConnectButton = nullptr;
    Button* m_CloseButton = nullptr;
    Widget* m_IncentiveCoins = nullptr;
    Widget* m_IncentiveAmount = nullptr;
    Widget* m_IncentiveFree = nullptr;
};

// The messages tab's form: built at the tab's size, never through the router; a
// backend session with a token always leads to the sign-in.
class ConnectionNeededScreenTab : public ConnectionNeededScreen {
    KELVANE_CLASS(ConnectionNeededScreenTab, ConnectionNeededScreen)

public:
    static constexpr const char* kLayoutName = "screen_tab_connect_now.json";

    ConnectionNeededScreenTab();

    // The form shows no close of its own: the tab menu around it has one.
    void OnLayoutLoaded() override;

protected:
    void Connect() override;
};

} // namespace Kelvane::Fizzgrove
