/*
 * Keeps the state of one blocker and reports its changes by signals. OnHit either destroys it or
 * asks the callback for a free cell and starts a move; from then on IsAt fails until
 * OnMoveFinished or Destroy ends the move. SetCell and SetScrollOffset decide visibility, which
 * starts false, so a blocker cannot be hit before one of them has found it on screen.
 */
#include "source/game/actors/HoveringBlocker.h"

#include "source/audio/AudioManager.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kHitSound = 324;
constexpr int32_t kDestroyedSound = 323;
constexpr int32_t kDestroyMs = 1000;
// The board waits this long before it flies the blocker away.
constexpr int32_t kMoveDelayMs = 500;

} // namespace

HoveringBlocker::HoveringBlocker(IHoveringBlockerCB* _callback, uint32_t _hitLimit, int32_t _visibleRows,
                                 int32_t _type)
    : m_callback(_callback), m_type(_type), m_visibleRows(_visibleRows), m_hitLimit(_hitLimit)
{
}

Engine::Vec2 HoveringBlocker::GetCellPosition(Cell _cell)
{
    return m_callback->GetCellPosition(_cell);
}

bool HoveringBlocker::IsAt(Cell _cell) const
{
    return m_alive && !m_moving && m_visible && m_cell == _cell;
}

bool HoveringBlocker::OnHit(Cell _cell)
{
    if (!IsAt(_cell))
        return false;
    if (m_hitLimit != 0) {
        ++m_hits;
        if (uint32_t(m_hits) >= m_hitLimit) {
            Destroy(_cell, kDestroyMs);
            if (!m_alive)
                return true;
        }
    }
    Cell next;
    if (m_callback->FindFreeCell(next)) {
        m_callback->MoveBlocker(this, m_cell, next, kMoveDelayMs);
        m_hit.Emit(m_cell, m_hits);
        AudioManager::GetInstance().PlaySound(kHitSound);
        // The target becomes m_cell at once, before the flight ends, so the manager counts it as
        // occupied when another blocker looks for a free cell.
        m_cell = next;
        m_moved.Emit(m_cell);
        m_moving = true;
    } else {
        Destroy(_cell, kDestroyMs);
    }
    return true;
}

bool HoveringBlocker::Destroy(Cell _cell, int32_t /*_ms*/)
{
    // Cleared before IsAt, which rejects a moving blocker, so one in flight can be destroyed at
    // its target cell.
    m_moving = false;
    if (!IsAt(_cell))
        return false;
    m_alive = false;
    m_aliveChanged.Emit(false);
    m_destroyed.Emit(m_cell);
    AudioManager::GetInstance().PlaySound(kDestroyedSound);
    return true;
}

void HoveringBlocker::SetCell(Cell _cell, int32_t _scrollOffset)
{
    m_cell = Cell(_cell.x, short(_cell.y + _scrollOffset));
    m_moved.Emit(m_cell);
    UpdateVisibility(_scrollOffset);
    m_aliveChanged.Emit(m_alive && m_visible);
}

void HoveringBlocker::SetScrollOffset(int32_t _offset)
{
    m_scrolled.Emit(_offset);
    UpdateVisibility(_offset);
}

void HoveringBlocker::UpdateVisibility(int32_t _offset)
{
    const int32_t row = m_cell.y - _offset;
    // One row above the board still counts as visible: with 10 visible rows and offset 5, absolute
    // rows 4 to 14 are in and 15 is out.
    if (row < -1 || row >= m_visibleRows) {
        if (m_visible) {
            m_visible = false;
            m_scrolledOut.Emit(_offset);
        }
    } else if (!m_visible) {
        m_visible = true;
        m_scrolledIn.Emit(_offset);
    }
}

bool Jelly::OnHit(Cell _cell)
{
    if (!IsAt(_cell))
        return false;
    // With a limit of 0 the test stops before the increment, so m_hits stays 0.
    if (m_hitLimit != 0 && uint32_t(++m_hits) >= m_hitLimit)
        Destroy(_cell, kDestroyMs);
    return true;
}

} // namespace Kelvane::Fizzgrove
