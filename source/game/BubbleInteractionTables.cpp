/*
 * Holds two lookup tables, one for blasts and one for effects on neighbouring cells, and the
 * shared lookup that turns a bubble into a key.
 */
#include "source/game/BubbleInteractionTables.h"

namespace Kelvane::Fizzgrove::BubbleInteractionTables {

Table& BlastInteractionTypes()
{
    static Table s_table = {
        {70, 1}, {1, 1}, {11, 0}, {36, 0}, {37, 0}, {38, 0}, {5, 1}, {12, 1},
        {46, 0}, {47, 0}, {51, 1}, {44, 1}, {45, 1}, {0x4000, 1}, {0x8000, 1}, {0x10000, 1},
        {50, 0}, {54, 1}, {2048, 1}, {0x20000, 1}, {43, 1}, {10, 1}, {64, 0}, {65, 0},
    };
    return s_table;
}

Table& NeighbourInteractionTypes()
{
    static Table s_table = {
        {17, 4}, {15, 4}, {18, 4}, {19, 4}, {1, 2}, {11, 0}, {36, 0},
        {37, 0}, {38, 0}, {5, 0}, {12, 1}, {46, 0}, {47, 0}, {51, 3},
        {44, 0}, {45, 3}, {0x4000, 1}, {0x8000, 3}, {0x10000, 4}, {50, 0}, {54, 3},
        {2048, 2}, {0x20000, 4}, {43, 0}, {10, 4}, {64, 0}, {65, 0},
    };
    return s_table;
}

// The flag word must match as a whole: flags 0x8000 give 3 in the neighbour table, but 0x8100 is
// no key there, so it is inserted with 0, which means activate.
uint32_t GetInteractionType(Table& _table, const BubbleBase::BubbleType& _type)
{
    const int64_t key = _type.flags != 0 ? int64_t(_type.flags) : int64_t(_type.kind);
    return _table[key];
}

} // namespace Kelvane::Fizzgrove::BubbleInteractionTables
