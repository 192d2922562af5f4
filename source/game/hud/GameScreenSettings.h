#pragma once
#include "engine/Core/Timer.h"
#include "source/game/hud/SettingsController.h"

namespace Kelvane::Fizzgrove {

class IQuitLevelPopup;
class NewsScreen;

// The level's pause menu: the settings button whose fourth button leaves the
// level. Opening it through the pause button pauses the level's game screen,
// whose HUD then opens the menu; a tap on the pause button or the dimmed area
// of the open menu resumes the level. While the level is paused the news popup may
// come after the remote "news"."pauseTimer" delay. Owned by the level's HUD.
class GameScreenSettings : public SettingsController {
public:
    static constexpr int32_t kHomeClickSound = 172;
    // The wait for the pause news when the remote settings give none.
    static constexpr int32_t kDefaultPauseNewsMs = 5000;

    GameScreenSettings(Scene* _scene, Engine::Node* _parent, const Engine::Vec2& _corner,
                       const Engine::Vec2& _screenSize);

    void Update(uint32_t _dtMs) override;
    // The home button shows only while the level plays or before its first shot.
    void Open() override;
    void OnMenuButton() override;
    // Leaves the level: at once, without a loss, when nothing was played and no
    // win-streak tier is at stake; otherwise through the quit-level popup.
    void OnFourthButton() override;

    // A news popup shown during this pause is attached; a resume only dismisses it.
    bool HasNewsPopup() const override { return m_newsPopup != nullptr; }
    // Its callbacks go and it is forgotten; the button slides back unless the level is dimmed.
    void DismissNewsPopup() override;

    IQuitLevelPopup* GetQuitPopup() const { return m_quitPopup; }
    NewsScreen* GetNewsPopup() const { return m_newsPopup; }

private:
    void OnMenuClicked(const Engine::String&) { OnMenuButton(); }
    void OnHomeClicked(const Engine::String&) { OnFourthButton(); }
    void Resume();
    // The quit popup's closing: the button slides back and the level resumes.
    void OnQuitPopupClosed();
    // The news popup, when none is in front and the pause feed can be shown online.
    void ShowPauseNews();
    void OnNewsShown();
    void OnNewsClosed();
    void OnNewsBack() { OnMenuButton(); }

    // Not owned: the router's cached popups.
    IQuitLevelPopup* m_quitPopup = nullptr;
    NewsScreen* m_newsPopup = nullptr;
    Engine::Timer m_newsTimer;
};

} // namespace Kelvane::Fizzgrove
