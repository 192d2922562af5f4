#pragma once
#include "engine/Collections/Map.h"
#include "engine/Core/SharedPtr.h"
#include "source/gui/GUIScreen.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Kelvane::Engine {
class TextureDrawer;
}

namespace Kelvane::Fizzgrove {

class Button;
class EventBoostAdvertProperties;
class MapDescriptionLevel;
class SpinnerGraphics;
class Widget;

// The popup between choosing a level and playing it: the level's title, its stars,
// its objective as text and picture, a hard-level decoration, the win-streak badge
// on the play button, while a guest-bird event runs a choice between the level's own
// bird and the guest bird and, in play mode 2, a boost button that offers a free boost
// for watching a rewarded video. Play starts the level through the router (or plays
// the running one again). Openers call the setters on the instance the router
// returned, before its layout loads.
class LevelInfoScreen : public GUIScreen {
    KELVANE_CLASS(LevelInfoScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_level_info.json";
    static constexpr int32_t kPlainPlay = 1;
    static constexpr int32_t kPlayWithBoostOffer = 2;
    // The free-boost offer is shown only where the remote settings allow incentivised
    // adverts at the level reached on map 1.
    static bool IsIncentivisedOfferAllowed();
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
    // The selected character, kept from one opening to the next.
    static constexpr int32_t kNoCharacter = 0;
    static constexpr int32_t kOwnBird = 1;
    static constexpr int32_t kGuestBird = 2;

    // The character choice's pictures for one guest bird: its own (selected, unselected)
    // pair, then a pair for each own bird a level can have, in the order of kOwnBirds.
    struct GuestBirdAssets {
        static constexpr std::array<int32_t, 5> kOwnBirds = {6, 1, 8, 12, 10};
        std::array<uint32_t, 2> guest{};
        std::array<std::array<uint32_t, 2>, 5> own{};

        // The pair of own bird _character; both 0 for a bird outside kOwnBirds.
        std::array<uint32_t, 2> GetOwnPair(int32_t _character) const;
        bool operator==(const GuestBirdAssets&) const = default;
    };

    LevelInfoScreen();
    ~LevelInfoScreen() override;

    // Applies the per-level advert rule of a main-map level about to be offered; the
    // application, which owns the advert set-up, fills it.
    static inline void (*s_applyLevelAds)(int32_t _level) = nullptr;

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
    // The row of guest bird _guest; false for a bird without one.
    bool FindGuestBirdAssets(uint32_t _guest, GuestBirdAssets& _assets) const;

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

    // The character buttons: with the choice enabled, select that bird.
    void OnOwnBirdPressed();
    void OnGuestBirdPressed();
    int32_t GetSelectedCharacter() const { return m_selectedCharacter; }
    bool IsCharacterChoiceEnabled() const { return m_choiceEnabled; }
    Button* GetOwnBirdButton() const { return m_ownBirdButton; }
    Button* GetGuestBirdButton() const { return m_guestBirdButton; }
    // The choice's sprites: guest selected, guest unselected, own selected, own unselected;
    // null before the choice is built and for a picture without art.
    const std::array<Engine::TextureDrawer*, 4>& GetCharacterSprites() const { return m_characterSprites; }

    bool IsAdvertAvailable() const { return m_advertAvailable; }
    bool IsFlowFinished() const { return m_flowFinished; }
    Button* GetBoostButton() const { return m_boostButton; }
    Button* GetPlayButton() const { return m_playButton; }

private:
    void OnPlayClicked(const Engine::String&) { OnPlayPressed(); }
    void OnBoostClicked(const Engine::String&) { OnFreeBoostPressed(); }
    void OnBackClicked(const Engine::String&) { OnBack(Engine::String()); }
    void OnOwnBirdClicked(const Engine::String&) { OnOwnBirdPressed(); }
    void OnGuestBirdClicked(const Engine::String&) { OnGuestBirdPressed(); }

    void FillGuestBirdAssets();
    // Asks the wanted-pig event for its level (which marks it chosen): once per opening.
    bool IsWantedPigLevel() const;
    // A guest-bird event runs, this is not the wanted pig's level, and a remote guest-bird
    // event is unlocked at the level reached.
    bool IsCharacterChoiceOffered(bool _wantedPigLevel) const;
    void SetUpCharacterChoice();
    // _button wears the pictures _pair in place of its "image_character" and
    // "image_unselected"; the sprites go to m_characterSprites from _slot on.
    void DressCharacterButton(Button* _button, const std::array<uint32_t, 2>& _pair, size_t _slot, float _offsetY);
    void ApplyCharacterSelection();
    void ShowDecoration(Widget* _normal, Widget* _hard);
    void ShowTitleAndStars();
    void ShowObjectivePicture();
    void UseBoosterPlayDialog();
    // The booster dialog, the running boost-advert event's own or the wanted pig's panel.
    void ChooseActivePlayDialog(bool _wantedPigLevel);
    void ShowWantedPigPanel();
    void ApplyPlayMode();
    void UpdateWinStreakBadge();
    void SetUpBoostButton();
    void MeasureAvailability();
    void UpdateAvailability();
    // The running boost-advert event's boost when that event is active, else an incentivised pick.
    void GrantAdReward();
    void GrantBoostAdvertsReward(const EventBoostAdvertProperties& _event);
    void GrantIncentivisedReward();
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
    std::array<Engine::TextureDrawer*, 4> m_characterSprites{};
    Button* m_ownBirdButton = nullptr;
    Button* m_guestBirdButton = nullptr;
    Engine::SharedPtr<SpinnerGraphics> m_spinner;
    int32_t m_playMode = kPlainPlay;
    int32_t m_selectedCharacter = kNoCharacter;
    bool m_closeRequested = false;
    bool m_fromMap = false;
    bool m_fromLoseScreen = false;
    bool m_restartIssued = false;
    bool m_advertAvailable = false;
    bool m_shownAvailability = false;
    bool m_resume = false;
    bool m_rewardPending = false;
    bool m_choiceEnabled = true;
    bool m_flowFinished = false;
    bool m_listening = false;
    // A character picture without art was logged once.
    bool m_missingArtLogged = false;
    Engine::Map<uint32_t, GuestBirdAssets> m_guestBirdAssets;
};

} // namespace Kelvane::Fizzgrove
