#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The popup asking the player to connect to the social network, opened when a
// social action needs a login.
class SignInPopup : public GUIScreen {
    KELVANE_CLASS(SignInPopup, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_sign_in_popup.json";

    SignInPopup() : GUIScreen(kLayoutName, ScreenId::kSignIn, 0) {}
};

} // namespace Kelvane::Fizzgrove
