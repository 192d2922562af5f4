#pragma once
#include "engine/Collections/Array.h"
#include "source/game/PositionTemplate.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class BoardGeometry;
class HoveringBlocker;
class IHoveringBlockerManagerCB;

// The moving rocks and jellies that hover over board cells. None is built
// yet: the manager keeps no blocker, covers no cell and is always idle.
class HoveringBlockerManager {
public:
    using Cell = PositionTemplate<short>;

    static constexpr int32_t kKindRock = 1;
    static constexpr int32_t kKindJelly = 2;

    HoveringBlockerManager(IHoveringBlockerManagerCB* /*_callback*/, BoardGeometry* /*_geometry*/,
                           Engine::Node* /*_layer*/, int32_t /*_rows*/)
    {
    }

    void Update(uint32_t /*_dtMs*/) {}
    void AddBlockers(int32_t /*_kind*/, const std::vector<Cell>& /*_cells*/) {}
    void FinishSetup() {}
    void SetRowOffset(int32_t /*_rows*/) {}
    // _rowShift: rows of the layout above the board.
    bool IsCovered(Cell /*_cell*/, int16_t /*_rowShift*/) const { return false; }
    void OnCellHit(Cell /*_cell*/, int16_t /*_rowShift*/) {}
    void OnCellCleared(Cell /*_cell*/, uint32_t /*_delay*/, int16_t /*_rowShift*/) {}
    // Empties the list, then adds the cell of every settled blocker.
    void GetCoveredCells(Engine::Array<Cell>& _cells) const { _cells.Clear(); }
    HoveringBlocker* GetBlockerAt(Cell /*_cell*/) const { return nullptr; }
    void ScaleBlockerAt(Cell /*_cell*/, float /*_scale*/) {}
};

} // namespace Kelvane::Fizzgrove
