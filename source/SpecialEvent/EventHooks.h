#pragma once
#include "engine/Core/String.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {

// What the event states need of the layers above them. Each layer sets its hooks as the
// program starts (tests set their own); a null hook answers as the comment says.
struct EventHooks {
    // Resource packs by number, counted by their users (the game's asset manager). Without
    // them no pack loads and none counts as loaded.
    static bool (*s_loadResourcePack)(int32_t _pack);
    static bool (*s_isResourcePackLoaded)(int32_t _pack);
    static void (*s_unloadResourcePackIfLoaded)(int32_t _pack);
    // One client analytics event with the parameter "event_type"; without it none is sent.
    static void (*s_sendAnalyticsEvent)(const char* _name, const Engine::String& _eventType);
    // The event id the event-ended screen is prepared for (0: none, as without the hook).
    static uint32_t (*s_endedScreenEventId)();
    // The event reward screen of that kind has asked for its layout at least once (false
    // without the hook).
    static bool (*s_rewardScreenOpened)(const Engine::String& _eventType);
    // The path of a picture under "images/" at the best scale present (the game's helper);
    // without it, the picture's unscaled path.
    static Engine::String (*s_scaledImagePath)(const Engine::String& _name);
    // One client analytics event with its parameters; without it none is sent.
    static void (*s_sendAnalyticsParameters)(const char* _name,
                                             const std::vector<std::pair<std::string, std::string>>& _parameters);
};

} // namespace Kelvane::Fizzgrove
