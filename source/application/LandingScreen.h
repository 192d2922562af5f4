#pragma once
#include "engine/Scenegraph/Screen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The full screen that decides, once per showing, where the privacy flow goes:
// the erasure popup when an erasure of the player's data is pending, the terms
// popup when the terms must be accepted (online only), else on to the title
// screen. It waits for the remote settings and the consent state while online.
// It has no layout.
class LandingScreen : public Engine::Screen {
    KELVANE_CLASS(LandingScreen, Screen)

public:
    static constexpr int32_t kScreenId = 41;

    LandingScreen();

    bool Update() override;
    void OnTransitionInDone() override;
    void GainFocus() override;

    // -1 before the first showing, 0 while deciding, 1 once the next screen is asked for.
    int32_t GetDecided() const { return m_Decided; }

private:
    void Decide();

    int32_t m_Decided = -1;
};

// The sign-in entry, as far as it exists: the landing screen and the privacy
// popups over it close, where the title screen would replace them, and the
// screen below comes back.
void LeaveLandingForSignIn();

} // namespace Kelvane::Fizzgrove
