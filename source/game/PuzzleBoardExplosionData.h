#pragma once
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ActorPackBubble;

// One area effect on the board: a blast of a radius around a cell, set off by
// a board bubble (or by a shot, without one).
struct PuzzleBoardExplosionData {
    PuzzleBoardExplosionData() = default;
    // A blast without a source bubble (a fireball's).
    PuzzleBoardExplosionData(PositionTemplate<short> _cell, const BubbleBase::BubbleType& _type, int32_t _radius,
                             int32_t _quiet)
        : cell(_cell)
        , bubbleType(_type)
        , radius(_radius)
        , quiet(_quiet)
    {
    }

    bool operator==(const PuzzleBoardExplosionData&) const = default;

    // May be null.
    ActorPackBubble* bubble = nullptr;
    PositionTemplate<short> cell;
    // The source's descriptor; empty without one.
    BubbleBase::BubbleType bubbleType;
    int32_t radius = 0;
    // Not 0: the bubbles reached fall instead of popping and the source is not reported.
    int32_t quiet = 0;
};

} // namespace Kelvane::Fizzgrove
