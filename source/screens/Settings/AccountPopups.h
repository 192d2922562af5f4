#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <functional>
#include <vector>

namespace Kelvane::Fizzgrove {

class Button;

// The title screen's account popup: credits, the social-network logout (pressable only
// while connected) and privacy. The opener's callbacks are set after each showing and
// cleared when the popup unloads.
class SettingsLogoutMenuScreen : public GUIScreen {
    KELVANE_CLASS(SettingsLogoutMenuScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_settings_logout_menu.json";
    static constexpr int32_t kScreenId = ScreenId::kInfoPopup;

    SettingsLogoutMenuScreen();
    // The connection manager outlives the window's screens: a popup dropped with its layout
    // still up must not stay on its signal.
    ~SettingsLogoutMenuScreen() override;

    // Run when the popup starts closing.
    void SetOnClosed(std::function<void()> _callback) { m_OnClosed = std::move(_callback); }
    // Run by the credits button.
    void SetOnCreditsRequested(std::function<void()> _callback) { m_OnCreditsRequested = std::move(_callback); }

    void OnLayoutLoaded() override;
    void OnTransitionOutStarted() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;

    Button* GetLogoutButton() const { return m_LogoutButton; }

private:
    void OnButtonClicked(const Engine::String& _button);
    void OnConnectionChanged(int32_t _state);
    void RefreshLogoutButton();

    Button* m_LogoutButton = nullptr;
    std::function<void()> m_OnClosed;
    std::function<void()> m_OnCreditsRequested;
    std::vector<Button*> m_Bound;
};

// The yes/no quit confirmation: either answer closes it, and the opener's closing
// callback runs in both cases.
class QuitGameScreen : public GUIScreen {
    KELVANE_CLASS(QuitGameScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_quit_game.json";
    static constexpr int32_t kScreenId = ScreenId::kQuit;

    QuitGameScreen();

    void SetOnClosed(std::function<void()> _callback) { m_OnClosed = std::move(_callback); }

    void OnLayoutLoaded() override;
    void OnTransitionOutStarted() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;

private:
    void OnAnswer(const Engine::String& _button);

    Button* m_YesButton = nullptr;
    Button* m_NoButton = nullptr;
    std::function<void()> m_OnClosed;
};

} // namespace Kelvane::Fizzgrove
