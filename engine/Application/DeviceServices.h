#pragma once
#include "engine/Core/String.h"

#include <string>

namespace Kelvane::Engine {

// The store's review request, for the game's rate-the-app screen.
class RateAppScreenApple {
public:
    // Watches the windows that become visible, to log when the store shows the
    // review request; the game's application calls it once at start.
    static void Initialise();
    // Asks the store's own review prompt for a review; nothing on a system without one.
    static void DisplayRateApp();

private:
    static void WindowDidBecomeVisible(const std::string& _windowClass);
};

// What the game's code calls: RateAppScreenApple's Initialise and DisplayRateApp.
void InitialiseRateApp();
void DisplayRateApp();
// Whether the system has the store's own review prompt (where the game asks through
// DisplayRateApp rather than its own rate screen).
bool HasStoreReview();

// Hands an address to the desktop's opener; only http, https and mailto addresses are opened.
bool OpenURL(const String& _url);

} // namespace Kelvane::Engine
