#pragma once
#include "engine/Collections/Array.h"
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// How the level set-up fills the board: everything goes into the forecast
// pages first, then forecasting is switched on or off, which builds the board.
class IPuzzleBoardLoaderCB {
public:
    // Empties every forecast page.
    virtual void ClearForecast() = 0;
    virtual void SetForecasting(bool _on) = 0;
    virtual void SetVisibleRowCount(int16_t _rows) = 0;
    // One cell of a page; a descriptor with flag 8192 makes the cell a holder of
    // loose bubbles of that descriptor instead.
    virtual void AddLevelBubble(int32_t _page, PositionTemplate<short> _cell, const BubbleBase::BubbleType& _type,
                                int32_t _linkType, const Engine::Array<PositionTemplate<short>>& _linkOffsets) = 0;
    virtual void AddLevelBubble(int32_t _page, PositionTemplate<short> _cell,
                                const BubbleBase::BubbleType& _type) = 0;

protected:
    ~IPuzzleBoardLoaderCB() = default;
};

} // namespace Kelvane::Fizzgrove
