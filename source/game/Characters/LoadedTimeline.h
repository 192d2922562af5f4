#pragma once

#include <cstdint>

namespace Kelvane::Engine {
class FlashAnimationData;
}

namespace Kelvane::Fizzgrove {

// The timeline of that asset id among the application's loaded packs; null when it is not
// loaded (never the asset of another id).
Engine::FlashAnimationData* GetLoadedTimeline(uint32_t _assetId);
// The same, logging a missing one with the id and the node that wanted it: such a node
// draws nothing rather than another asset.
Engine::FlashAnimationData* FindTimeline(uint32_t _assetId, const char* _user);

} // namespace Kelvane::Fizzgrove
