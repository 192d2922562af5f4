#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

namespace Kelvane::Fizzgrove {

// The ended week of the endless level mode: so far the player's final position on the
// ended board ("infinite_level_previous") and a continue button that closes it.
class InfiniteLevelReviewScreen : public GUIScreen {
    KELVANE_CLASS(InfiniteLevelReviewScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_meta_leaderboard.json";

    InfiniteLevelReviewScreen() : GUIScreen(kLayoutName, ScreenId::kModeInfo, 0) {}

    bool HandleBack() override;
    void OnLayoutLoaded() override;

private:
    void OnContinue(const Engine::String&) { HandleBack(); }
};

} // namespace Kelvane::Fizzgrove
