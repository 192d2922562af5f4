#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <memory>

namespace Kelvane::Fizzgrove {

class InfiniteLevelReviewController;
class InfiniteLevelReviewView;

// The ended week of the endless level mode: the player's position, the ended board
// ("infinite_level_previous") and a continue button that leads to the weekly reward when
// one waits, else closes the popup. The view binds the layout's widgets; the controller
// works on them. Both live with the layout.
class InfiniteLevelReviewScreen : public GUIScreen {
    KELVANE_CLASS(InfiniteLevelReviewScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_meta_leaderboard.json";
    static constexpr uint32_t kContinuePulsePauseMs = 1000;
    // The weekly reward's popup, by its argument.
    static constexpr const char* kWeeklyRewardScreen = "InfiniteLevelWeekly";

    InfiniteLevelReviewScreen();
    ~InfiniteLevelReviewScreen() override;

    // The weekly reward's popup when the first pending reward is the week's, else closes.
    void OnContinue();
    bool HandleBack() override;
    void GainFocus() override;
    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;

    InfiniteLevelReviewController* GetController() const { return m_controller.get(); }

private:
    void OnContinueClicked(const Engine::String&) { OnContinue(); }

    std::unique_ptr<InfiniteLevelReviewView> m_view;
    std::unique_ptr<InfiniteLevelReviewController> m_controller;
};

} // namespace Kelvane::Fizzgrove
