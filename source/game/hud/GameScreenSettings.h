#pragma once
#include "source/game/hud/SettingsController.h"

namespace Kelvane::Fizzgrove {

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
    void OnFourthButton() override;

private:
    void OnMenuClicked(const Engine::String&) { OnMenuButton(); }
    void OnHomeClicked(const Engine::String&) { OnFourthButton(); }
    void Resume();
};

} // namespace Kelvane::Fizzgrove
