#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/SharedPtr.h"
#include "source/gui/IGameComponent.h"
#include "source/common/PositionTemplate.h"
#include "source/game/actors/HoveringBlocker.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class BoardGeometry;
class HoveringBlockerView;
class IHoveringBlockerManagerCB;

// The moving rocks and jellies that hover over board cells, with their views.
// It owns every blocker and view it creates until it is destroyed (views go
// first: they listen to their blockers), keeps them in step with the board's
// vertical scroll and passes the blockers' requests on to the board manager.
// Cells handed in come with a row offset that makes their rows absolute.
class HoveringBlockerManager : public IGameComponent, public IHoveringBlockerCB {
public:
    // The views hang under a layer of their own, made first child of _parent (when given).
    HoveringBlockerManager(IHoveringBlockerManagerCB* _callback, const BoardGeometry* _gridMath, Engine::Node* _parent,
                           int32_t _visibleRows);
    ~HoveringBlockerManager() override;
    HoveringBlockerManager(const HoveringBlockerManager&) = delete;
    HoveringBlockerManager& operator=(const HoveringBlockerManager&) = delete;

    void Update(uint32_t _dtMs) override;

    // A blocker of the type at each cell (board rows, scroll offset 0).
    void AddBlockers(std::span<const Cell> _cells, int32_t _type);
    // A moving rock (1) or a jelly (2) with its view; null for any other type.
    HoveringBlocker* Create(int32_t _type);
    bool IsBlockerAt(Cell _cell, int32_t _rowOffset) const;
    HoveringBlocker* GetBlockerAt(Cell _cell, int32_t _rowOffset) const;
    // The blocker at the cell takes the hit; false when none did.
    bool HitAt(Cell _cell, int32_t _rowOffset);
    // Destroys the blocker at the cell; its view goes on showing the end.
    void DestroyAt(Cell _cell, int32_t _rowOffset, int32_t _ms);
    void SetScrollOffset(int32_t _offset);
    HoveringBlockerView* GetView(HoveringBlocker* _blocker) const;
    void PlaceViews();
    // Destroyed blockers still in the list count.
    int32_t CountOfType(int32_t _type) const;
    // Empties the list, then adds the board cell of every live blocker on screen.
    void CollectVisibleCells(Engine::Array<Cell>& _cells) const;
    void ScaleViewAt(Cell _cell, int32_t _rowOffset, float _scale);

    // IHoveringBlockerCB.
    bool FindFreeCell(Cell& _out) override;
    void MoveBlocker(HoveringBlocker* _blocker, const Cell& _from, const Cell& _to, int32_t _delayMs) override;
    Engine::Vec2 GetCellPosition(Cell _cell) override;

    Engine::Node* GetLayer() const { return m_layer.Get(); }
    size_t GetDyingCount() const { return m_dying.size(); }

private:
    IHoveringBlockerManagerCB* m_callback;
    const BoardGeometry* m_gridMath;
    Engine::SharedPtr<Engine::Node> m_layer;
    int32_t m_scrollOffset = 0;
    int32_t m_visibleRows;
    std::vector<std::unique_ptr<HoveringBlocker>> m_blockers;
    std::vector<std::unique_ptr<HoveringBlocker>> m_dying;
    // Destroyed blockers whose views have finished.
    std::vector<std::unique_ptr<HoveringBlocker>> m_gone;
    std::map<HoveringBlocker*, std::unique_ptr<HoveringBlockerView>> m_views;
};

} // namespace Kelvane::Fizzgrove
