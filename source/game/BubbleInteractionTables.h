#pragma once
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <map>

namespace Kelvane::Fizzgrove {

// How a board bubble reacts when an area effect reaches it, as the interaction
// type the board model acts on: 0 activate, 1 burst, 2 take the effect's
// descriptor, 3 damage (a linked child through its parent), 4 nothing.
//
// A bubble's key is its flag word when that is not zero, else its kind, so
// flag values and kinds share one key space. Both tables are shared by every
// board, built on first use and kept for the run.
namespace BubbleInteractionTables {

using Table = std::map<int64_t, uint32_t>;

// The landing blast of kind 70 (three rings around the landing cell).
Table& BlastInteractionTypes();
// Effects on the cells next to a bubble (the colour seeds of kind 69, NeighbourInteractionCells).
Table& NeighbourInteractionTypes();

// The table's type for the bubble; a key the table lacks is added with type 0.
uint32_t GetInteractionType(Table& _table, const BubbleBase::BubbleType& _type);

} // namespace BubbleInteractionTables

} // namespace Kelvane::Fizzgrove
