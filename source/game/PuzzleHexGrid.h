#pragma once
#include "source/game/base/HexGrid.h"
#include "source/game/base/ActorPackBubble.h"

namespace Kelvane::Fizzgrove {

// The board model's cell storage: board bubbles by cell, on a grid of unit cell
// width that carries only the row parity (pixels come from BoardGeometry).
class PuzzleHexGrid : public HexGrid<ActorPackBubble*> {
public:
    using HexGrid::HexGrid;
};

} // namespace Kelvane::Fizzgrove
