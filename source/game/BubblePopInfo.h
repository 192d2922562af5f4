#pragma once
#include "engine/Collections/Array.h"
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The record of one pop, from the board model to its pop handlers. A
// default-built record is the ordinary pop: style 1, the cell reported, the
// effect played, critters released, no score.
struct BubblePopInfo {
    // Handed to the pop effect with the next field; 0 in every pop of the board.
    int32_t effectArg = 0;
    // The shot's bounces, for the pops of a match.
    int32_t bounceCount = 0;
    // Stagger of the pop effect in steps of 120 ms.
    int32_t delaySteps = 0;
    // 1 normal, 2 and 3 the special pop effects, 4 the shot bubble taken off.
    int32_t style = 1;
    int32_t linkType = 0;
    bool awardsScore = false;
    bool showsBonus = false;
    bool notifiesCell = true;
    bool countsStatistics = false;
    bool playsEffect = true;
    bool releasesCritters = true;
    bool rowBlast = false;
    // Filled by the pop.
    PositionTemplate<short> cell;
    BubbleBase::BubbleType bubble;
    Engine::Array<PositionTemplate<short>> linkOffsets;
};

} // namespace Kelvane::Fizzgrove
