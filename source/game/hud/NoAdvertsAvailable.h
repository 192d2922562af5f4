#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The popup telling the player that no advert can be played now.
class NoAdvertsAvailable : public GUIScreen {
    KELVANE_CLASS(NoAdvertsAvailable, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_no_adverts_available.json";

    NoAdvertsAvailable() : GUIScreen(kLayoutName, ScreenId::kNotice, 0) {}
};

} // namespace Kelvane::Fizzgrove
