#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"
#include "source/screens/InfiniteLevel/InfiniteLevelLeaderboardScreen.h"

#include <memory>

namespace Kelvane::Fizzgrove {

class InfiniteLevelManager;

// The endless level mode's hub: its leaderboard panel with the day's rewards, the weekly
// rewards list and a back button.
class InfiniteLevelInfoScreen : public GUIScreen {
    KELVANE_CLASS(InfiniteLevelInfoScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_meta_game_hub.json";

    InfiniteLevelInfoScreen() : GUIScreen(kLayoutName, ScreenId::kModeInfo, 0) {}

    bool HandleBack() override;
    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;

    InfiniteLevelLeaderboardScreen* GetPanel() const { return m_panel.get(); }

private:
    void OnClose(const Engine::String&) { HandleBack(); }
    void OnRewards(const Engine::String& _button);
    static InfiniteLevelManager* Endless();

    std::unique_ptr<InfiniteLevelLeaderboardScreen> m_panel;
};

} // namespace Kelvane::Fizzgrove
