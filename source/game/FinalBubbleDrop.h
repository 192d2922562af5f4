#pragma once
#include "source/common/PositionTemplate.h"

namespace Kelvane::Fizzgrove {

class PuzzleBoardModel;

// Tells the won state whether bubbles are left on the board to drop, and keeps
// two scan cells along the board's bottom in step with its rows.
class FinalBubbleDrop {
public:
    using Cell = PositionTemplate<short>;

    explicit FinalBubbleDrop(PuzzleBoardModel* _model);
    virtual ~FinalBubbleDrop() = default;

    // Reads the board again: the won state runs it before its drop.
    void Start();
    // The board's rows moved up (down) by one.
    void ShiftRowsUp();
    void ShiftRowsDown();

    bool HasBubbles() const { return m_hasBubbles; }
    Cell GetScanLeft() const { return m_scanLeft; }
    Cell GetScanRight() const { return m_scanRight; }

private:
    Cell m_scanLeft;
    Cell m_scanRight;
    bool m_hasBubbles = false;
    PuzzleBoardModel* m_model;
};

} // namespace Kelvane::Fizzgrove
