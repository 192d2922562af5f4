#pragma once
#include "crosslane/Util/Signal.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The in-level popup that offers to refill the bird's power, opened by the
// anger meter for the level's bird kind. The purchase belongs to the shop,
// which reports through the two signals; the back button closes the popup.
// One instance lives for the process: listeners connect per showing.
class InGamePurchaseBirdRefillScreen : public GUIScreen {
    KELVANE_CLASS(InGamePurchaseBirdRefillScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_in_game_purchase_bird_refill.json";

    explicit InGamePurchaseBirdRefillScreen(int32_t _variant);

    void SetBirdKind(int32_t _birdKind) { m_birdKind = _birdKind; }
    int32_t GetBirdKind() const { return m_birdKind; }

    void OnLayoutLoaded() override;
    void OnBack(const Engine::String& _name);

    // The refill was bought.
    Crosslane_Legacy::Signal<> m_purchaseCompleted;
    // The popup's other way out: back to the level's settings panel.
    Crosslane_Legacy::Signal<> m_secondAction;

private:
    int32_t m_birdKind = 0;
};

} // namespace Kelvane::Fizzgrove
