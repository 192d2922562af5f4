#pragma once
#include "engine/Core/String.h"
#include "source/game/hud/SettingsController.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The title screen's settings button: its fourth button opens the account popup and,
// off the iOS store platform, a fifth one the quit confirmation. The popups are asked
// of the router by class name; while the one it opened is shown or set aside the
// button stays slid away, and it slides back once that popup has gone. Owned by the
// title screen, which feeds it frame time.
class LoginScreenSettings : public SettingsController {
public:
    static constexpr const char* kAccountScreen = "SettingsLogoutMenuScreen";
    static constexpr const char* kCreditsScreen = "CreditsScreen";
    static constexpr const char* kQuitScreen = "QuitGameScreen";
    static constexpr int32_t kFourButtons = 3;
    static constexpr int32_t kFiveButtons = 4;
    // The router's queue mode that sets the popups in front aside until the new one closes.
    static constexpr int32_t kSetAside = 1;

    // The layout kind on the store platform _platform: four buttons on platform 1, else five.
    static int32_t KindFor(int32_t _platform) { return _platform == 1 ? kFourButtons : kFiveButtons; }

    // _scene: the HUD's layout, which holds the buttons' dialogs.
    LoginScreenSettings(Scene* _scene, Engine::Node* _parent, const Engine::Vec2& _corner,
                        const Engine::Vec2& _screenSize, int32_t _platform);

    void Update(uint32_t _dtMs) override;
    // Closes the credits first when they are in front, then folds or fans the menu.
    void OnMenuButton() override;
    // The account popup.
    void OnFourthButton() override;
    void ShowCredits();
    // The quit confirmation; also the title screen's back key off the iOS store platform.
    void ShowQuitPopup();

    int32_t GetKind() const { return m_kind; }
    // The popup class shown from here and not yet gone; empty when none.
    const Engine::String& GetOpenedPopup() const { return m_opened; }
    // Asks the router for the popup class _name in queue mode _queueMode; the button slides
    // away when it shows. False, with the button left as it is, when the router refuses.
    bool OpenPopup(const char* _name, int32_t _queueMode = 0);

private:
    void OnMenuClicked(const Engine::String&) { OnMenuButton(); }
    void OnFourthClicked(const Engine::String&) { OnFourthButton(); }
    void OnQuitClicked(const Engine::String&) { ShowQuitPopup(); }
    // The account popup in front: its Credits opens them through this menu.
    void AttachAccountPopup();

    int32_t m_kind;
    Engine::String m_opened;
};

} // namespace Kelvane::Fizzgrove
