#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Fizzgrove {

class Button;
class MapDescriptionLevel;
class SpinnerGraphics;
class Widget;

// The popup between choosing a level and playing it: the level's title, its stars,
// its objective as text and picture, a hard-level decoration, the win-streak badge
// on the play button and, in play mode 2, a boost button that offers a free boost
// for watching a rewarded video. Play starts the level through the router (or plays
// the running one again). Openers call the setters on the instance the router
// returned, before its layout loads.
class LevelInfoScreen : public GUIScreen {
    KELVANE_CLASS(LevelInfoScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_level_info.json";
    static constexpr int32_t kPlainPlay = 1;
    static constexpr int32_t kPlayWithBoostOffer = 2;
    // The tutorial id of the free-boost explanation, shown once.
    static constexpr int32_t kFreeBoostTutorial = 28;
    // The advert placement type of the free boost ("RewardVideo.rainbowBubbleVoucher").
    static constexpr int32_t kFreeBoostPlacement = 8;
    // Given when no incentivised reward is registered: the rainbow bubble.
    static constexpr uint32_t kDefaultBoost = 7;
    static constexpr uint32_t kPlayPulsePauseMs = 1000;
    static constexpr uint32_t kBoostPulsePauseMs = 750;
    // The hard level's header, played while the level is not yet won.
    static constexpr uint32_t kHardLevelHeader = 0x11630D9A;
    static constexpr int32_t kHardHeaderPlayMode = 3;
    static constexpr uint32_t kFireballBoostImage = 0x84E759ED;
    static constexpr int32_t kFireballPowerUp = 6;
    static constexpr uint32_t kWantedPigLocationImage = 0x48992E6C;

    LevelInfoScreen();
    ~LevelInfoScreen() override;

    void SetLevel(MapDescriptionLevel* _level) { m_level = _level; }
    MapDescriptionLevel* GetLevel() const { return m_level; }
    void SetPlayMode(int32_t _mode) { m_playMode = _mode; }
    int32_t GetPlayMode() const { return m_playMode; }
    void SetOrigin(bool _fromMap, bool _fromLoseScreen)
    {
        m_fromMap = _fromMap;
        m_fromLoseScreen = _fromLoseScreen;
    }

    // The win-streak badge's texture for a streak (1, 2, 3, 4 and more); 0 for none.
    static uint32_t GetStreakBadge(int32_t _streak);

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void GainFocus() override;
    void OnBack(const Engine::String& _source) override;

    // Play: content and lives checked, then the level starts once.
    void OnPlayPressed();
    // The boost button: lives, then an advert, then the explanation once, then the video.
    void OnFreeBoostPressed();
    // The advert manager's result codes: 1 earns the reward, a later 2 or 3 grants it
    // once and starts the level, 0 starts it without; the flow then ends.
    void OnAdResult(int32_t _code);
    // The explanation popup's watch button: the video is asked for once no transition runs.
    void OnFreeBoostWatch() { m_resume = true; }

    bool IsAdvertAvailable() const { return m_advertAvailable; }
    bool IsFlowFinished() const { return m_flowFinished; }
    Button* GetBoostButton() const { return m_boostButton; }
    Button* GetPlayButton() const { return m_playButton; }

private:
    void OnPlayClicked(const Engine::String&) { OnPlayPressed(); }
    void OnBoostClicked(const Engine::String&) { OnFreeBoostPressed(); }
    void OnBackClicked(const Engine::String&) { OnBack(Engine::String()); }

    void ShowDecoration(Widget* _normal, Widget* _hard);
    void ShowTitleAndStars();
    void ShowObjectivePicture();
    void UseBoosterPlayDialog();
    // The booster dialog, the running boost-advert event's own or the wanted pig's panel.
    void ChooseActivePlayDialog();
    void ShowWantedPigPanel();
    void ApplyPlayMode();
    void UpdateWinStreakBadge();
    void SetUpBoostButton();
    void MeasureAvailability();
    void UpdateAvailability();
    void GrantAdReward();
    void SetButtonsActive(bool _active);
    void StopListeningToAdverts();
    bool IsStreakBadgeShown() const;

    MapDescriptionLevel* m_level = nullptr;
    // Level 1 of the main map, for a showing without an opener (by name from the command line).
    std::unique_ptr<MapDescriptionLevel> m_firstLevel;
    Widget* m_graphicAvailable = nullptr;
    Widget* m_graphicUnavailable = nullptr;
    Widget* m_rays = nullptr;
    Widget* m_glow = nullptr;
    Button* m_boostButton = nullptr;
    Button* m_playButton = nullptr;
    Widget* m_activePlayDialog = nullptr;
    Widget* m_plainPlayDialog = nullptr;
    Engine::SharedPtr<SpinnerGraphics> m_spinner;
    int32_t m_playMode = kPlainPlay;
    bool m_closeRequested = false;
    bool m_fromMap = false;
    bool m_fromLoseScreen = false;
    bool m_restartIssued = false;
    bool m_advertAvailable = false;
    bool m_shownAvailability = false;
    bool m_resume = false;
    bool m_rewardPending = false;
    bool m_flowFinished = false;
    bool m_listening = false;
};

} // namespace Kelvane::Fizzgrove
