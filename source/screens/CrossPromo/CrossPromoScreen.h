#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;
class SpinnerGraphics;

// The map's cross-promotion popup: it asks the ads service to show the portfolio
// placement over the whole screen and waits with a spinner until the placement
// shows; the popup closes when the placement is hidden again or the player
// goes back.
class CrossPromoScreen : public GUIScreen {
    KELVANE_CLASS(CrossPromoScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_xpromo.json";
    static constexpr int32_t kScreenId = ScreenId::kEvent;
    static constexpr const char* kPlacement = "PortfolioPromo.default";

    enum eState : int32_t { eState_New = -1, eState_Waiting = 0, eState_Shown = 1, eState_Closing = 2 };

    CrossPromoScreen();

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnTransitionInDone() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnBack(const Engine::String& _source) override;

    int32_t GetState() const { return m_state; }
    SpinnerGraphics* GetSpinner() const { return m_spinner; }

private:
    void SetState(int32_t _state);

    SpinnerGraphics* m_spinner = nullptr;
    Button* m_backButton = nullptr;
    int32_t m_state = eState_New;
};

} // namespace Kelvane::Fizzgrove
