#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class Button;
class FireworkEffect;
class Widget;

// The popup closing a week of the endless level mode: a celebration with fireworks and
// an OK button. OK (or back) closes it while the week's reward claim is still on its way,
// else opens the review of the ended week.
class InfiniteLevelCompleteScreen : public GUIScreen {
    KELVANE_CLASS(InfiniteLevelCompleteScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_meta_end_of_tour.json";
    static constexpr uint32_t kFireworkTexture = 0x0FFB323A;
    static constexpr size_t kFireworksKept = 2;
    static constexpr uint32_t kOkPulsePauseMs = 1000;

    InfiniteLevelCompleteScreen();
    ~InfiniteLevelCompleteScreen() override;

    void OnOkPressed();
    bool HandleBack() override;
    void GainFocus() override;
    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;

    size_t GetFireworkCount() const { return m_fireworks.size(); }

private:
    void OnOkClicked(const Engine::String&) { OnOkPressed(); }
    void StartFirework();

    Widget* m_fireworksLayer = nullptr;
    Button* m_okButton = nullptr;
    std::vector<std::unique_ptr<FireworkEffect>> m_fireworks;
};

} // namespace Kelvane::Fizzgrove
