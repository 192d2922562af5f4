#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"
#include "source/screens/InfiniteLevel/InfiniteLevelLeaderboardScreen.h"

#include <memory>

namespace Kelvane::Fizzgrove {

class Button;
class InfiniteLevelManager;

// The endless level mode's hub: its leaderboard panel with the day's rewards, the weekly
// rewards list, a back button and play, which spends a ticket on the endless level (or
// opens the ticket shop without one, or the download notice while the mode's content pack
// is missing). A new day or week of the mode, or the game's return to the foreground,
// closes the hub.
class InfiniteLevelInfoScreen : public GUIScreen {
    KELVANE_CLASS(InfiniteLevelInfoScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_meta_game_hub.json";

    InfiniteLevelInfoScreen() : GUIScreen(kLayoutName, ScreenId::kModeInfo, 0) {}
    ~InfiniteLevelInfoScreen() override;

    bool HandleBack() override;
    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    // Also back from the ticket shop: after a purchase the play goes on.
    void GainFocus() override;
    // While it shows, the game's return to the foreground closes it.
    void OnTransitionInStarted() override;
    void OnTransitionOutStarted() override;
    // Play: one ticket for the endless level; a second press before the hub has focus
    // again starts nothing more. Without a ticket the ticket shop opens over the hub.
    void OnPlayPressed();

    static constexpr int32_t kEndlessMap = 8;
    static constexpr const char* kContentPack = "dlc_brindle_challenge";
    // The endless level's shot sounds, registered when a run starts from the hub.
    static constexpr int32_t kFirstShotSound = 338;
    static constexpr int32_t kShotSoundCount = 5;

    Button* GetPlayButton() const { return m_play; }
    bool IsCloseRequested() const { return m_closeRequested; }

    InfiniteLevelLeaderboardScreen* GetPanel() const { return m_panel.get(); }

private:
    void OnClose(const Engine::String&) { HandleBack(); }
    void OnPlayClicked(const Engine::String&) { OnPlayPressed(); }
    void OnRewards(const Engine::String& _button);
    void OnBecameActive() { HandleBack(); }
    // False, with the download notice shown, while the mode's content pack is missing.
    static bool IsContentReady();
    static void LoadShotSounds();
    static InfiniteLevelManager* Endless();

    std::unique_ptr<InfiniteLevelLeaderboardScreen> m_panel;
    Button* m_play = nullptr;
    bool m_closeRequested = false;
    bool m_restartIssued = false;
};

} // namespace Kelvane::Fizzgrove
