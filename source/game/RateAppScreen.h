#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// Asks the player, after a won level, to rate the game, on systems without the
// store's own review prompt. Either answer hands over to the win summary the
// level end prepared (Hud::PreparePopup<SummaryScreenWin>).
class RateAppScreen : public GUIScreen {
    KELVANE_CLASS(RateAppScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_rate_me.json";

    RateAppScreen() : GUIScreen(kLayoutName, ScreenId::kInfoPopup, 0) {}

    void OnLayoutLoaded() override;
    // "button_rate_us": the running version counts as rated and the profile is saved;
    // then the summary.
    void Rate();
    // "Later" (the back button): nothing is recorded; then the summary.
    void OnBackPressed();

private:
    void OnRateButton(const Engine::String&) { Rate(); }
    void OnBackButton(const Engine::String&) { OnBackPressed(); }
    // Closes this popup and shows the prepared summary in its place.
    void ShowSummary();
};

} // namespace Kelvane::Fizzgrove
