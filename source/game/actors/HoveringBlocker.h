#pragma once
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"
#include "source/common/PositionTemplate.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class HoveringBlocker;

// What a blocker asks of its manager, in slot order. Cells carry absolute rows.
class IHoveringBlockerCB {
public:
    using Cell = PositionTemplate<short>;

    // A free cell for the blocker to move to; false when the board offers none.
    virtual bool FindFreeCell(Cell& _out) = 0;
    virtual void MoveBlocker(HoveringBlocker* _blocker, const Cell& _from, const Cell& _to, int32_t _delayMs) = 0;
    virtual Engine::Vec2 GetCellPosition(Cell _cell) = 0;

protected:
    ~IHoveringBlockerCB() = default;
};

// The seven signals a blocker's view listens to, in slot order.
class IHoveringBlockerEvents {
public:
    using Cell = PositionTemplate<short>;

    virtual ~IHoveringBlockerEvents() = default;

    // Alive and on screen, or false once destroyed.
    Crosslane_Legacy::Signal<bool>& GetAliveChangedSignal() { return m_aliveChanged; }
    Crosslane_Legacy::Signal<Cell>& GetMovedSignal() { return m_moved; }
    // The cell being left and the hits taken.
    Crosslane_Legacy::Signal<Cell, int32_t>& GetHitSignal() { return m_hit; }
    Crosslane_Legacy::Signal<Cell>& GetDestroyedSignal() { return m_destroyed; }
    Crosslane_Legacy::Signal<int32_t>& GetScrolledSignal() { return m_scrolled; }
    Crosslane_Legacy::Signal<int32_t>& GetScrolledInSignal() { return m_scrolledIn; }
    Crosslane_Legacy::Signal<int32_t>& GetScrolledOutSignal() { return m_scrolledOut; }

protected:
    Crosslane_Legacy::Signal<bool> m_aliveChanged;
    Crosslane_Legacy::Signal<Cell> m_moved;
    Crosslane_Legacy::Signal<Cell, int32_t> m_hit;
    Crosslane_Legacy::Signal<Cell> m_destroyed;
    Crosslane_Legacy::Signal<int32_t> m_scrolled;
    Crosslane_Legacy::Signal<int32_t> m_scrolledIn;
    Crosslane_Legacy::Signal<int32_t> m_scrolledOut;
};

// An obstacle floating over one board cell. Its row is absolute: the board row
// plus the scroll offset when the cell was given, so it rides with the board.
// A hit with a free cell on offer sends it to that cell (the board animates the
// move, during which it cannot be hit); the hit that reaches the limit, or one
// with no free cell, destroys it. A limit of 0 means hits never destroy it.
class HoveringBlocker : public IHoveringBlockerEvents {
public:
    enum eType : int32_t { kMovingRock = 1, kJelly = 2 };

    HoveringBlocker(IHoveringBlockerCB* _callback, uint32_t _hitLimit, int32_t _visibleRows, int32_t _type);

    Engine::Vec2 GetCellPosition(Cell _cell);
    // True when it took the hit (also when the hit destroyed it).
    virtual bool OnHit(Cell _cell);
    // True when it was at the cell and is now destroyed. Always ends a move.
    virtual bool Destroy(Cell _cell, int32_t _ms);
    virtual void OnMoveFinished() { m_moving = false; }

    // Alive, settled, on screen and at the cell.
    bool IsAt(Cell _cell) const;
    // _cell's row is a board row; the offset makes it absolute.
    void SetCell(Cell _cell, int32_t _scrollOffset);
    void SetScrollOffset(int32_t _offset);

    int32_t GetType() const { return m_type; }
    Cell GetCell() const { return m_cell; }
    int32_t GetHits() const { return m_hits; }
    bool IsAlive() const { return m_alive; }
    bool IsMoving() const { return m_moving; }
    bool IsVisible() const { return m_visible; }

protected:
    IHoveringBlockerCB* m_callback;
    int32_t m_type;
    Cell m_cell;
    int32_t m_visibleRows;
    uint32_t m_hitLimit;
    int32_t m_hits = 0;
    bool m_alive = true;
    bool m_moving = false;
    bool m_visible = false;

private:
    void UpdateVisibility(int32_t _offset);
};

// Jumps away from its first two hits, breaks on the third.
class MovingRock : public HoveringBlocker {
public:
    MovingRock(IHoveringBlockerCB* _callback, uint32_t _hitLimit, int32_t _visibleRows)
        : HoveringBlocker(_callback, _hitLimit, _visibleRows, kMovingRock)
    {
    }
};

// Absorbs hits without moving; only the board clearing its cell removes it.
class Jelly : public HoveringBlocker {
public:
    Jelly(IHoveringBlockerCB* _callback, uint32_t _hitLimit, int32_t _visibleRows)
        : HoveringBlocker(_callback, _hitLimit, _visibleRows, kJelly)
    {
    }

    bool OnHit(Cell _cell) override;
};

} // namespace Kelvane::Fizzgrove
