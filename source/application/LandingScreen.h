#pragma once
#include "engine/Scenegraph/Screen.h"
#include "source/maphud/Hud.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace Kelvane::Fizzgrove {

class SpinnerGraphics;

// The full screen that decides, once per showing, where the privacy flow goes:
// the erasure popup when an erasure of the player's data is pending, the terms
// popup when the terms must be accepted (online only), else on to the title
// screen. It waits for the remote settings and the consent state while online, for a
// bounded time: past it the device counts as offline for this decision.
// It has no layout: the login wallpaper with a spinner shows while it waits.
class LandingScreen : public Engine::Screen {
    KELVANE_CLASS(LandingScreen, Screen)

public:
    LandingScreen();

    bool Update() override;
    void OnTransitionInDone() override;
    void GainFocus() override;

    // -1 before the first showing, 0 while deciding, 1 once the next screen is asked for.
    int32_t GetDecided() const { return m_Decided; }
    SpinnerGraphics* GetSpinner() const { return m_Spinner; }

private:
    void Decide();
    // Whether the wait online for the backend's first answers has passed its bound.
    bool WaitedTooLong();

    // A child of the screen.
    SpinnerGraphics* m_Spinner = nullptr;
    int32_t m_Decided = -1;
    // Since the screen began waiting online for the backend, this showing.
    std::optional<std::chrono::steady_clock::time_point> m_WaitingSince;
    bool m_GaveUpLogged = false;
};

} // namespace Kelvane::Fizzgrove
