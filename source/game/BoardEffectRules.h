#pragma once
#include "source/game/BubblePopInfo.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// Rules the board model's effect files share.

// 120 ms per cell of distance, multiplied in single precision and truncated,
// as the board's distance delays are (3 cells give 359, 5 give 599).
inline uint32_t DistanceDelay(int32_t _distance)
{
    return uint32_t(float(_distance) * 0.06f * 2000.0f);
}

// The pop of an area effect: staggered by the distance, scoring and counted.
inline BubblePopInfo ScoringPop(int32_t _delaySteps)
{
    BubblePopInfo info;
    info.delaySteps = _delaySteps;
    info.awardsScore = true;
    info.countsStatistics = true;
    return info;
}

// The three gauge extras, whose bubbles take damage.
inline bool HasGaugeExtra(const BubbleBase::BubbleType& _type)
{
    return _type.flags == 0x4000 || _type.flags == 0x8000 || _type.flags == 0x10000;
}

} // namespace Kelvane::Fizzgrove
