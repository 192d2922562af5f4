#pragma once
#include "engine/Core/Vector.h"
#include "source/game/PositionTemplate.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class IPackInfoCB;
class PuzzleBoardModel;

// The wobble of the pack around a shot's impact or a squash. Nothing wobbles
// yet: the manager takes the impulses and plays none.
class SquidgyPackManager {
public:
    SquidgyPackManager(PuzzleBoardModel* /*_model*/, IPackInfoCB* /*_packInfo*/, int32_t /*_unused*/) {}

    void Update(uint32_t /*_dtMs*/) {}
    // A shot landed at the cell moving along _direction (board unrotated).
    void OnPackHit(PositionTemplate<short> /*_cell*/, const Engine::Vec2& /*_direction*/, int16_t /*_firstLiveRow*/,
                   float /*_strength*/)
    {
    }
    void OnPackSquash(PositionTemplate<short> /*_cell*/, int32_t /*_radius*/, float /*_amplitude*/) {}
};

} // namespace Kelvane::Fizzgrove
