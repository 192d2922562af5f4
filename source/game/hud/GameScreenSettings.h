#pragma once
#include "source/game/hud/SettingsController.h"

namespace Kelvane::Fizzgrove {

class IQuitLevelPopup;

// The level's pause menu: the settings button whose fourth button leaves the
// level. Opening it through the pause button pauses the level's game screen,
// whose HUD then opens the menu; a tap on the pause button or the dimmed area
// of the open menu resumes the level. Owned by the level's HUD.
class GameScreenSettings : public SettingsController {
public:
    static constexpr int32_t kHomeClickSound = 172;

    GameScreenSettings(Scene* _scene, Engine::Node* _parent, const Engine::Vec2& _corner,
                       const Engine::Vec2& _screenSize);

    void Update(uint32_t _dtMs) override;
    // The home button shows only while the level plays or before its first shot.
    void Open() override;
    void OnMenuButton() override;
    // Leaves the level: at once, without a loss, when nothing was played and no
    // win-streak tier is at stake; otherwise through the quit-level popup.
    void OnFourthButton() override;

    IQuitLevelPopup* GetQuitPopup() const { return m_quitPopup; }

private:
    void OnMenuClicked(const Engine::String&) { OnMenuButton(); }
    void OnHomeClicked(const Engine::String&) { OnFourthButton(); }
    void Resume();
    // The quit popup's closing: the button slides back and the level resumes.
    void OnQuitPopupClosed();

    // Not owned: the router's cached popup.
    IQuitLevelPopup* m_quitPopup = nullptr;
};

} // namespace Kelvane::Fizzgrove
