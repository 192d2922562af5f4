#pragma once
#include "source/common/PositionTemplate.h"

namespace Kelvane::Fizzgrove {

class ActorPackBubble;
struct BubblePopInfo;

// What the board's crawlers ask of the board model.
class IHexMatchCrawlerCB {
public:
    // Locked bubbles around the cell open _steps pop steps later.
    virtual void UnlockNeighbours(PositionTemplate<short> _cell, int32_t _steps) = 0;
    virtual void PopBubble(ActorPackBubble* _bubble, BubblePopInfo& _info) = 0;
    // A hovering blocker covers the cell.
    virtual bool IsCellCovered(PositionTemplate<short> _cell) = 0;

protected:
    ~IHexMatchCrawlerCB() = default;
};

} // namespace Kelvane::Fizzgrove
