#pragma once
#include "source/gui/GUIScreen.h"
#include "source/screens/ChallengeTower/TowerPopups.h"
#include "source/tutorials/ITutorialController.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Fizzgrove {

class Button;
class ChallengeTowerProgressStrip;
class TextLabel;
class TimerWidget;

// The popup the tower map opens for an unlocked level: the levels left in the tower (or that
// it is completed), the tower's progress strip, the event's time left and Play, which starts
// the level once. It closes by itself when the event's time runs out. The map hands it the
// level with SetLevel before its layout loads; the strip lives as long as the layout.
class ChallengeTowerLevelInfoScreen : public GUIScreen, public ITowerLevelPopup, public ITutorialController {
    KELVANE_CLASS(ChallengeTowerLevelInfoScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_challenge_tower_level_info.json";
    static constexpr uint32_t kPlayPulsePauseMs = 1000;

    ChallengeTowerLevelInfoScreen();
    ~ChallengeTowerLevelInfoScreen() override;

    void SetLevel(MapDescriptionLevel* _level) override { m_level = _level; }
    MapDescriptionLevel* GetLevel() const override { return m_level; }

    // Without a running tower event (logged) the popup leaves for the world map on its next frame.
    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void GainFocus() override;
    // Also the back button: the popup closes.
    void OnBack(const Engine::String& _source) override;
    // A tutorial this popup holds open closes only with it.
    bool MayClose(int32_t /*_tutorialId*/) override { return false; }

    // Content, then lives, then the level starts; later presses of this showing do nothing.
    void OnPlayPressed();

    TextLabel* GetLevelNumberText() const { return m_levelNumberText; }
    Button* GetPlayButton() const { return m_playButton; }
    ChallengeTowerProgressStrip* GetProgressStrip() const { return m_progressStrip.get(); }

private:
    void OnPlayClicked(const Engine::String&) { OnPlayPressed(); }
    void OnBackClicked(const Engine::String&) { OnBack(Engine::String()); }

    MapDescriptionLevel* m_level = nullptr;
    TextLabel* m_levelNumberText = nullptr;
    std::unique_ptr<TimerWidget> m_timerWidget;
    Button* m_playButton = nullptr;
    std::unique_ptr<ChallengeTowerProgressStrip> m_progressStrip;
    bool m_leaveForMap = false;
    // Play was pressed and the router took the level.
    bool m_levelStarting = false;
};

} // namespace Kelvane::Fizzgrove
