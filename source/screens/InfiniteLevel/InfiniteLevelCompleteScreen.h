#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <memory>

namespace Kelvane::Fizzgrove {

class Button;
class EndOfTourCelebration;

// The popup closing a week of the endless level mode: a celebration with fireworks and
// an OK button. OK (or back) closes it while the week's reward claim is still on its way,
// else opens the review of the ended week.
class InfiniteLevelCompleteScreen : public GUIScreen {
    KELVANE_CLASS(InfiniteLevelCompleteScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_meta_end_of_tour.json";
    static constexpr uint32_t kOkPulsePauseMs = 1000;

    InfiniteLevelCompleteScreen();
    ~InfiniteLevelCompleteScreen() override;

    void OnOkPressed();
    bool HandleBack() override;
    void GainFocus() override;
    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;

    // Null while the layout is not loaded.
    EndOfTourCelebration* GetCelebration() const { return m_celebration.get(); }

private:
    void OnOkClicked(const Engine::String&) { OnOkPressed(); }

    Button* m_okButton = nullptr;
    std::unique_ptr<EndOfTourCelebration> m_celebration;
};

} // namespace Kelvane::Fizzgrove
