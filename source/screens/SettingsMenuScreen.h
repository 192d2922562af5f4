#pragma once
#include "source/gui/GUIScreen.h"

namespace Kelvane::Fizzgrove {

// The settings menu, built from its own layout.
class SettingsMenuScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutName = "screen_settings.json";
    static constexpr uint32_t kKind = 0;

    SettingsMenuScreen() : GUIScreen(kLayoutName, kKind, 0) {}
};

} // namespace Kelvane::Fizzgrove
