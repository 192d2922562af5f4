#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// Per-bird facts the level's views and screens look up by bird kind.
class CharacterHelper {
public:
    // The anger meter's fill picture of _birdKind in _textureId: kinds 1 to 13 and 15 to 17
    // have their own, 18 shares the one of 6; any other kind leaves _textureId as it was.
    static void GetAngerMeterFillTexture(int32_t _birdKind, uint32_t& _textureId);
};

} // namespace Kelvane::Fizzgrove
