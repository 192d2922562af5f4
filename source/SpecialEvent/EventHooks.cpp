/*
 * Defines the hook pointers shared by the whole program, which start as null, so a caller tests a
 * hook before calling it and falls back to the answer its declaration gives.
 */
#include "source/SpecialEvent/EventHooks.h"

namespace Kelvane::Fizzgrove {

bool (*EventHooks::s_loadResourcePack)(int32_t) = nullptr;
bool (*EventHooks::s_isResourcePackLoaded)(int32_t) = nullptr;
void (*EventHooks::s_unloadResourcePackIfLoaded)(int32_t) = nullptr;
void (*EventHooks::s_sendAnalyticsEvent)(const char*, const Engine::String&) = nullptr;
uint32_t (*EventHooks::s_endedScreenEventId)() = nullptr;
bool (*EventHooks::s_rewardScreenOpened)(const Engine::String&) = nullptr;
Engine::String (*EventHooks::s_scaledImagePath)(const Engine::String&) = nullptr;
void (*EventHooks::s_sendAnalyticsParameters)(const char*, const std::vector<std::pair<std::string, std::string>>&) =
    nullptr;

} // namespace Kelvane::Fizzgrove
