#pragma once
#include "source/gui/GUIScreen.h"
#include "source/game/GuestBirdProgress.h"

#include <memory>
#include <vector>

namespace Kelvane::Engine {
class FlashPlayerNode;
}

namespace Kelvane::Fizzgrove {

class Button;
class CharacterFlashPlayerNode;
class Dialog;
class TQNPlayer;
class TimerWidget;
class Widget;

// The hub of the local guest-bird event: the period's bird, the tokens collected toward
// the drawn reward slots (newly collected ones revealed star by star), the feather bonus,
// the tickets with the free-ticket countdown and the time left, and Play, which spends
// tickets and starts a level of the event's pool as the guest-bird challenge. Rewards
// reached wait in the profile and are handed out here. Main thread only.
class GuestBirdInfoScreen : public GUIScreen {
    KELVANE_CLASS(GuestBirdInfoScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_guest_challenge_hub.json";
    static constexpr uint32_t kPlayUnavailable = 3940122936u;
    static constexpr uint32_t kPlayAvailable = 3523897493u;
    static constexpr uint32_t kStarReveal = 1111915664u;
    static constexpr uint32_t kStarFlyAway = 2756951485u;
    static constexpr int32_t kChallengeTowerPack = 271;
    static constexpr uint32_t kPlayPulseMs = 1000;
    // Logged as the close button takes presses again, the set-up or the rewards over: a driver
    // that presses as soon as the screen looks still waits for it.
    static constexpr const char* kButtonsOnLine = "GuestBirdInfoScreen: buttons on";
    // Screen states: no event, running, set-up, showing rewards, deciding, period over.
    enum eState : int32_t { eNoEvent = 0, eRunning = 1, eSetUp = 2, eShowingRewards = 3, eDeciding = 4, ePeriodOver = 5 };
    // Panel states: no bird, reveal, fly-away, idle, idle with the counts taken over.
    enum ePanel : int32_t { ePanelNoBird = 0, ePanelReveal = 1, ePanelFlyAway = 2, ePanelIdle = 3, ePanelSettled = 4 };

    GuestBirdInfoScreen();
    ~GuestBirdInfoScreen() override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnFirstShow() override;
    void GainFocus() override;
    void OnBack(const Engine::String& _source) override;
    bool HandleBack() override;
    // While it shows, the game's return to the foreground closes it.
    void OnTransitionInStarted() override;
    void OnTransitionOutStarted() override;

    // Spends the tickets and starts a level of the running event; the download popup when
    // its content is missing, the ticket shop when the tickets are too few.
    void PlayPressed(const Engine::String& _source = Engine::String());
    // The guest-bird tickets when there are enough of them, else the game tickets; false
    // when neither kind has _need.
    static bool SpendTicketsToPlay(TQNPlayer& _player, int32_t _need);
    void SetState(int32_t _state);
    int32_t GetState() const { return m_state; }
    int32_t GetPanelState() const { return m_panelState; }
    // The panel plays a reveal or a fly-away.
    bool IsPanelBusy() const { return m_panelState != ePanelIdle && m_panelState != ePanelSettled; }
    CharacterFlashPlayerNode* GetBird() const { return m_bird; }
    // The star animations attached by the reveal, with the delay each starts after.
    const std::vector<std::pair<Engine::FlashPlayerNode*, float>>& GetStarAnimations() const { return m_starAnimations; }
    // The counts the panel has shown; the manager sets them when a period starts.
    static void SetShownCounts(uint32_t _primary, uint32_t _secondary);
    static uint32_t GetShownPrimary();
    // The info screen's layout is loaded and its panel idle.
    static bool IsShownPanelIdle();

private:
    void OnBecameActive() { OnBack(""); }
    void SetUpPanel();
    void SetPanelState(int32_t _state);
    void UpdatePanel(uint32_t _frameTime);
    void SetUpBonusArea();
    void RefreshTickets();
    void HandlePendingRewards();

    Dialog* m_content = nullptr;
    Button* m_back = nullptr;
    Button* m_play = nullptr;
    Widget* m_tokenTime = nullptr;
    std::vector<Widget*> m_stars;
    std::vector<GuestBirdProgress::RewardMarker> m_markers;
    std::unique_ptr<TimerWidget> m_guestTimer;
    std::unique_ptr<TimerWidget> m_ticketTimer;
    std::unique_ptr<TimerWidget> m_bonusTimer;
    CharacterFlashPlayerNode* m_bird = nullptr;
    std::vector<std::pair<Engine::FlashPlayerNode*, float>> m_starAnimations;
    int32_t m_state = -1;
    int32_t m_panelState = -1;
    float m_wait = 0.0f;
    uint32_t m_elapsedMs = 0;
};

} // namespace Kelvane::Fizzgrove
