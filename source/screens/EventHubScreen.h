#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The hub of the running special event, opened from the map's event buttons.
class EventHubScreen : public GUIScreen {
    KELVANE_CLASS(EventHubScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_event_hub.json";

    EventHubScreen() : GUIScreen(kLayoutName, ScreenId::kEvent, 0) {}
};

} // namespace Kelvane::Fizzgrove
