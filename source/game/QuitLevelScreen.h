#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/hud/IQuitLevelPopup.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class Button;
class ChallengeTowerProgressStrip;
class CharacterFlashPlayerNode;
class Dialog;
class MapDescriptionLevel;

// The popup that asks a player leaving a level to confirm, over the paused level.
// Play on (and the back key) closes it and the level goes on; quit ends the level:
// lost, counted as a quit, after a shot; ended without a loss before one. It tells
// what is at stake: a life, the unlimited-lives period, a Level Blast, an endless
// run or a win streak. What a quit costs is decided by the level, not here. One
// cached instance per variant; the opener sets the closing callback on each showing.
class QuitLevelScreen : public GUIScreen, public IQuitLevelPopup {
    KELVANE_CLASS(QuitLevelScreen, GUIScreen)

public:
    static constexpr int32_t kPlainVariant = 0;
    static constexpr int32_t kTowerVariant = 1;
    static constexpr int32_t kGuestBirdVariant = 2;
    static constexpr int32_t kWinStreakVariant = 3;
    static constexpr const char* kLayoutName = "screen_quit_level.json";
    static constexpr const char* kTowerLayoutName = "screen_challenge_tower_quit_level.json";
    static constexpr const char* kGuestBirdLayoutName = "screen_guest_challenge_quit_level.json";
    static constexpr uint32_t kSquashPauseMs = 1000;
    static constexpr uint32_t kMetaQuitTexture = 0x55114007;
    // The breaking heart in place of "heart_regular" for a life at stake: posed, not played,
    // at this moment of its animation (cracked, still whole on screen).
    static constexpr uint32_t kHeartBreak = 0x5A0C0B01;
    static constexpr float kHeartBreakPoseSeconds = 1.25f;
    static constexpr float kHeartBreakScale = 0.9f;

    // What the popup's content tells: none (-1), a life (0), unlimited lives (1), a
    // Level Blast (2), an endless run (3), a win streak (4).
    enum eQuitType : int32_t {
        eQuitType_None = -1,
        eQuitType_Life,
        eQuitType_UnlimitedLives,
        eQuitType_LevelBlast,
        eQuitType_Endless,
        eQuitType_WinStreak
    };

    // _variant also picks the layout: 1 the tower's, 2 the guest bird's, any other the plain one.
    explicit QuitLevelScreen(int32_t _variant);

    void SetOnClosed(const ClosedCallback& _callback) override { m_onClosed = _callback; }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    // Play on, also the back key: the callback runs and the popup closes.
    void OnBack(const Engine::String& _source) override;
    // Quit: the level screen is told, the callback runs, the popup closes after a shot, the level ends.
    void OnQuitPressed();

    virtual int32_t GetQuitType();
    // The posed breaking heart while the layout of a life at stake is loaded; else null.
    Engine::FlashPlayerNode* GetHeartBreak() const { return m_heartBreak.Get(); }
    // A win streak with earned tiers and a count is at stake in the running level.
    static bool IsWinStreakAtStake();

protected:
    virtual void SetUpVariant(Dialog* /*_content*/) {}
    virtual void OnVariantUnloaded() {}
    // The panel of _type in _content.
    void SetUpContent(int32_t _type, Dialog* _content);
    Dialog* FindPanel(const char* _name) const;

private:
    void OnQuitClicked(const Engine::String&) { OnQuitPressed(); }
    void SetButtonsActive(bool _active);
    // The callback is forgotten before it runs, so it runs once.
    void RunOnClosed();
    void PoseHeartBreak(Dialog* _content);

    int32_t m_variant;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_heartBreak;
    ClosedCallback m_onClosed;
    Button* m_playOnButton = nullptr;
    Button* m_quitButton = nullptr;
    // The player chose: later presses and back keys of this showing do nothing.
    bool m_decided = false;
};

// The tower floor's popup: the floor's number, the tower's strip with the floor in play and,
// in hard mode, its mark. It tells of no life: what a quit costs the tower is the layout's text.
class ChallengeTowerQuitScreen : public QuitLevelScreen {
    KELVANE_CLASS(ChallengeTowerQuitScreen, QuitLevelScreen)

public:
    explicit ChallengeTowerQuitScreen(int32_t _variant);
    ~ChallengeTowerQuitScreen() override;
    int32_t GetQuitType() override { return eQuitType_None; }
    // Null but while the layout is loaded.
    ChallengeTowerProgressStrip* GetProgressStrip() const { return m_progressStrip.get(); }

protected:
    void SetUpVariant(Dialog* _content) override;
    void OnVariantUnloaded() override;

private:
    std::unique_ptr<ChallengeTowerProgressStrip> m_progressStrip;
};

// The guest-bird challenge's popup: the period's progress stars, the bird idling, and the
// stars the level has earned so far popping in one after another, 250 ms apart.
class GuestBirdQuitScreen : public QuitLevelScreen {
    KELVANE_CLASS(GuestBirdQuitScreen, QuitLevelScreen)

public:
    static constexpr uint32_t kStarAnimation = 0x39FCAD60;
    static constexpr uint32_t kStarIntervalMs = 250;

    explicit GuestBirdQuitScreen(int32_t _variant) : QuitLevelScreen(_variant) {}
    int32_t GetQuitType() override { return eQuitType_None; }
    void UpdateScreen(uint32_t _frameTime) override;

    // The stars' animations, first to last, and how many have started.
    const std::vector<Engine::SharedPtr<Engine::FlashPlayerNode>>& GetStars() const { return m_stars; }
    size_t GetStartedStarCount() const { return m_startedStars; }
    // The bird in "image_guest"'s place; null without a running event or its animation.
    CharacterFlashPlayerNode* GetBird() const { return m_bird; }

protected:
    void SetUpVariant(Dialog* _content) override;
    void OnVariantUnloaded() override;

private:
    uint32_t m_elapsedMs = 0;
    std::vector<Engine::SharedPtr<Engine::FlashPlayerNode>> m_stars;
    size_t m_startedStars = 0;
    CharacterFlashPlayerNode* m_bird = nullptr; // owned by the layout
};

// The plain popup with the running win streak's panel in place of the heart.
class WinStreakQuitScreen : public QuitLevelScreen {
    KELVANE_CLASS(WinStreakQuitScreen, QuitLevelScreen)

public:
    explicit WinStreakQuitScreen(int32_t _variant) : QuitLevelScreen(_variant) {}

protected:
    void SetUpVariant(Dialog* _content) override;
};

// Shows the quit popup that suits _level through the router; null when it refused.
QuitLevelScreen* ShowQuitLevelPopup(const MapDescriptionLevel& _level);

} // namespace Kelvane::Fizzgrove
