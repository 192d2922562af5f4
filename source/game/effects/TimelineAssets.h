#pragma once
#include <cstdint>

namespace Kelvane::Engine {
class FlashAnimationData;
}

namespace Kelvane::Fizzgrove {

// The timeline animation of that id in the asset manager the drawers use (the running
// application's); null, with the id and the asking code logged, when it is not loaded.
// Callers then build their node empty rather than from another asset.
Engine::FlashAnimationData* FindTimelineAnimation(uint32_t _id, const char* _user);

} // namespace Kelvane::Fizzgrove
