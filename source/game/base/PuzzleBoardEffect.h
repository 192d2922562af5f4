#pragma once
#include "engine/Core/Vector.h"
#include "source/common/PositionTemplate.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// A timed effect on a board cell, run by the board view, which deletes it once its
// Update returns false. The base only counts its wait down.
class PuzzleBoardEffect {
public:
    PuzzleBoardEffect(PositionTemplate<short> _cell, uint32_t _waitMs) : m_cell(_cell), m_waitMs(_waitMs) {}
    virtual ~PuzzleBoardEffect() = default;
    PuzzleBoardEffect(const PuzzleBoardEffect&) = delete;
    PuzzleBoardEffect& operator=(const PuzzleBoardEffect&) = delete;

    // Counts the wait down (never below 0); true while wait time remains.
    virtual bool Update(uint32_t _dtMs)
    {
        m_waitMs = m_waitMs > _dtMs ? m_waitMs - _dtMs : 0;
        return m_waitMs > 0;
    }
    virtual void SetPosition(const Engine::Vec2& /*_position*/) {}
    // The board's own rotation, in radians.
    virtual void SetRotation(float /*_angle*/) {}

    PositionTemplate<short> GetCell() const { return m_cell; }
    // The board's contents moved (the view keeps its effects on their cells).
    void SetCell(PositionTemplate<short> _cell) { m_cell = _cell; }
    uint32_t GetWaitMs() const { return m_waitMs; }

private:
    PositionTemplate<short> m_cell;
    uint32_t m_waitMs;
};

} // namespace Kelvane::Fizzgrove
