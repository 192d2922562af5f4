#pragma once
#include "engine/Core/String.h"

namespace Kelvane::Engine {

// The store's review request, for the game's rate-the-app screen.
class RateAppScreenApple {
public:
    static void DisplayRateApp();
};

// Hands a web address to the system; only http and https addresses are opened.
bool OpenURL(const String& _url);

} // namespace Kelvane::Engine
