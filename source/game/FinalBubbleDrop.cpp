/*
 * Takes a snapshot of the board at construction and on each Start, which the row shifts then
 * adjust.
 */
#include "source/game/FinalBubbleDrop.h"

#include "source/game/PuzzleBoardModel.h"

namespace Kelvane::Fizzgrove {

FinalBubbleDrop::FinalBubbleDrop(PuzzleBoardModel* _model) : m_model(_model)
{
    Start();
}

void FinalBubbleDrop::Start()
{
    m_hasBubbles = m_model->IsBoardNonEmpty();
    // An empty board leaves the scan cells as they were, so check HasBubbles before using them.
    if (!m_hasBubbles)
        return;
    const PuzzleBoardModel::GridSize size = m_model->GetGridSize();
    m_scanLeft = Cell(0, size.height);
    m_scanRight = Cell(size.width, size.height);
}

void FinalBubbleDrop::ShiftRowsUp()
{
    --m_scanLeft.y;
    --m_scanRight.y;
}

void FinalBubbleDrop::ShiftRowsDown()
{
    ++m_scanLeft.y;
    ++m_scanRight.y;
}

} // namespace Kelvane::Fizzgrove
