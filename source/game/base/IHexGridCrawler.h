#pragma once
#include "engine/Signals/Signal.h"
#include "source/common/PositionTemplate.h"

namespace Kelvane::Fizzgrove {

// The visitor of a walk over a hex grid's entries: the walk offers cells, the
// crawler decides which it accepts and so whether the walk goes on from them.
// Each crawler emits m_onCollected with the values it accepts or notices (and
// the walk's data), as its own rule says.
template <typename T>
class IHexGridCrawler {
public:
    virtual void OnCrawlStarted() = 0;
    virtual void OnCrawlFinished() = 0;
    // True accepts the cell.
    virtual bool Visit(PositionTemplate<short> _cell, T _value, void* _data) = 0;
    virtual ~IHexGridCrawler() = default;

    Crosslane_Legacy::Signal2<T, void*> m_onCollected;
};

} // namespace Kelvane::Fizzgrove
