#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/Vector.h"
#include "source/common/PositionTemplate.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class BoardGeometry;

// One cell of a traced segment, in walk order: the cell, the direction code of
// the step taken from it (1-6, as HexGrid names them) and the screen point
// where the segment passes it.
struct HexTraceStep {
    int32_t direction;
    PositionTemplate<short> cell;
    Engine::Vec2 crossing;

    bool operator==(const HexTraceStep&) const = default;
};

// Lists the board cells a straight segment crosses; the level uses it to find
// the free cell where a shot that struck the board comes to rest. Holds the
// level's BoardGeometry, which it does not own, and reads its current values.
class HexGridMath {
public:
    explicit HexGridMath(const BoardGeometry* _geometry) : m_geometry(_geometry) {}
    virtual ~HexGridMath() = default;

    // The cells crossed by the segment from _start (screen pixels) along
    // _delta. Steeper segments walk one row per step, flatter ones half or
    // whole cells. The list always holds at least one step, the first naming
    // the start cell.
    Engine::Array<HexTraceStep> TraceCells(const Engine::Vec2& _start, const Engine::Vec2& _delta) const;

private:
    Engine::Array<HexTraceStep> TraceRows(PositionTemplate<short> _cell, const Engine::Vec2& _start,
                                          const Engine::Vec2& _delta, float _offset) const;
    Engine::Array<HexTraceStep> TraceColumns(PositionTemplate<short> _cell, const Engine::Vec2& _start,
                                             const Engine::Vec2& _delta, float _offset) const;

    const BoardGeometry* m_geometry;
};

} // namespace Kelvane::Fizzgrove
