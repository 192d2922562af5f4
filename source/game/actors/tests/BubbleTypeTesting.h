#pragma once

#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove::Tests {

// A bubble type of this kind and colour, with these flags and marker.
inline BubbleBase::BubbleType Bubble(int32_t _kind, int32_t _colour = 0, uint64_t _flags = 0, uint16_t _marker = 0)
{
    BubbleBase::BubbleType type;
    type.kind = _kind;
    type.colour = _colour;
    type.flags = _flags;
    type.marker = _marker;
    return type;
}

// A plain bubble of this colour.
inline BubbleBase::BubbleType Colour(int32_t _colour)
{
    return Bubble(1, _colour);
}

} // namespace Kelvane::Fizzgrove::Tests
