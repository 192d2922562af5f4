#pragma once
#include "source/game/PositionTemplate.h"

namespace Kelvane::Fizzgrove {

// The visitor of a walk over a hex grid's entries: the walk offers cells, the
// crawler decides which it accepts and so whether the walk goes on from them.
template <typename T>
class IHexGridCrawler {
public:
    virtual void OnCrawlStarted() = 0;
    virtual void OnCrawlFinished() = 0;
    // True accepts the cell.
    virtual bool Visit(PositionTemplate<short> _cell, T _value, void* _data) = 0;
    virtual ~IHexGridCrawler() = default;
};

} // namespace Kelvane::Fizzgrove
