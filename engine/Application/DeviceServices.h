#pragma once
#include "engine/Core/String.h"

namespace Kelvane::Engine {

// The store's review request, for the game's rate-the-app screen.
class RateAppScreenApple {
public:
    static void DisplayRateApp();
};

// Hands an address to the desktop's opener; only http, https and mailto addresses are opened.
bool OpenURL(const String& _url);

} // namespace Kelvane::Engine
