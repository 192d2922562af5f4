/*
 * Turns elapsed milliseconds into a 0 to 1 progress for the view; the constructor fixes the
 * duration, and Update runs delay, flight and a single finish in that order.
 */
#include "source/game/HoveringBlockerPackAnimator.h"

#include "source/game/actors/HoveringBlocker.h"
#include "source/game/actors/HoveringBlockerView.h"

#include <algorithm>
#include <cmath>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kMsPerCell = 120;
constexpr int32_t kLeastCells = 4;

} // namespace

HoveringBlockerPackAnimator::HoveringBlockerPackAnimator(HoveringBlocker* _owner, HoveringBlockerView* _view,
                                                         Cell _from, Cell _to, int32_t _delayMs)
    : m_owner(_owner), m_view(_view), m_from(_from), m_to(_to), m_delay(_delayMs)
{
    const double columns = double(_to.x) - double(_from.x);
    const double rows = double(_to.y) - double(_from.y);
    // Fractions of a cell are dropped: 4 columns and 3 rows give 5 cells, 600 ms; 3 and 3 give 4,
    // 480 ms.
    const int32_t cells = int32_t(std::sqrt(columns * columns + rows * rows));
    m_duration = kMsPerCell * std::max(cells, kLeastCells);
    m_view->StartMove(m_from, m_to);
}

void HoveringBlockerPackAnimator::Update(uint32_t _dtMs)
{
    if (m_finished)
        return;
    m_elapsed += int32_t(_dtMs);
    if (m_elapsed < m_delay) {
        m_view->SetMoveProgress(m_from, m_to, 0.0f);
        return;
    }
    if (!m_started) {
        m_view->PlayMoveAnimation();
        m_started = true;
    }
    // The clamp makes the last step land exactly on m_duration, which the equality test below
    // relies on, however long the frame.
    const int32_t progress = std::min(m_duration, m_elapsed - m_delay);
    m_view->SetMoveProgress(m_from, m_to, float(progress) / float(m_duration));
    if (progress == m_duration) {
        // Set before the callbacks, so IsFinished already holds while they run.
        m_finished = true;
        m_view->EndMove();
        m_owner->OnMoveFinished();
    }
}

} // namespace Kelvane::Fizzgrove
