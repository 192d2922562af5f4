#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// Per-bird facts the level's views and the screens around it look up.
// Character ids: 1 Quilla, 2 Tammel, 4 Lindra, 5 Zephra, 6 Karro, 7 Skeens, 8 Flitz,
// 9 Yselde, 10 Thudo, 11 Pimo, 12 Ovelia, 13 the Peeplets, 14 Tuskarch, 15 Halloween Karro.
class CharacterHelper {
public:
    // The anger meter's fill picture of _birdKind in _textureId: kinds 1 to 13 and 15 to 17
    // have their own, 18 shares the one of 6; any other kind leaves _textureId as it was.
    static void GetAngerMeterFillTexture(int32_t _birdKind, uint32_t& _textureId);

    // The bird a level of game objective _objective plays with: 0 gives 1, 1 gives 10,
    // 2 and 3 give 6, 4 gives 12, 5 gives 8, anything above 5 gives 1. A negative
    // objective is no objective of a level file: it is logged and gets the default bird 1.
    static int32_t GetCharacterForObjective(int32_t _objective);

    // The looping portrait the refill popup shows of _birdKind: its power animation, which
    // is drawn at twice its size, except 18's (kPortraitAtOwnSize), drawn as it is; 0
    // outside 1 to 18.
    static uint32_t GetPortraitAnimationId(int32_t _birdKind);
    // The localised name of _birdKind's power; empty for a kind without one (14, the boss,
    // and any outside 1 to 18).
    static Engine::String GetPowerName(int32_t _birdKind);
    // The two localised lines that say what the power does; both empty where the name is.
    static void GetPowerDescription(int32_t _birdKind, Engine::String& _line1, Engine::String& _line2);

    static constexpr int32_t kPortraitAtOwnSize = 18;
};

} // namespace Kelvane::Fizzgrove
