#pragma once
#include "engine/Collections/Array.h"
#include "source/common/PositionTemplate.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// Which bubble kinds form linked groups over several cells, and where the child
// cells of a group's parent lie. The child positions of the twelve parent kinds
// sit in one process-wide table, filled on first use; the application deletes
// it at shutdown (DeleteInstance), and a table made later fills itself again.
class BubbleLinkHelper {
public:
    // 18 cells around a cell: 0-5 the neighbours (left, up-left, up-right, right,
    // down-right, down-left), 6-17 the ring at distance two.
    enum eChildPosition : int32_t {
        eChildPosition_Left,
        eChildPosition_UpLeft,
        eChildPosition_UpRight,
        eChildPosition_Right,
        eChildPosition_DownRight,
        eChildPosition_DownLeft,
        eChildPosition_Count = 18,
    };
    using Offsets = Engine::Array<PositionTemplate<short>>;

    static constexpr uint32_t kListCount = 12;

    // 1 parent of a linked group (kinds 16-18, 21-31, 51), 2 child (15, 20, 52), else 0.
    static uint32_t GetLinkType(int32_t _kind);
    // Empties _out, then appends the offset of each child of a parent of the kind,
    // for a parent in an odd or even row; kinds without children leave it empty.
    static void GetChildPositions(int32_t _kind, Offsets& _out, bool _oddRow);
    // The (column, row) offset of one of the 18 positions.
    static PositionTemplate<short> ChildPositionToOffset(eChildPosition _position, bool _oddRow);
    // An empty list for callers that must pass one.
    static const Offsets& NoPositions();

    // The table, made on first use.
    static BubbleLinkHelper* GetInstance();
    static void DeleteInstance();

    // Appends the child positions of every parent kind to the lists, once.
    void FillChildPositions();
    // Empties the lists (keeping their buffers) when they are filled.
    void ResetChildPositionTables();

    BubbleLinkHelper(const BubbleLinkHelper&) = delete;
    BubbleLinkHelper& operator=(const BubbleLinkHelper&) = delete;

private:
    BubbleLinkHelper() = default;
    ~BubbleLinkHelper();

    // The list of a parent kind's children; null for other kinds.
    const Engine::Array<eChildPosition>* ListOf(int32_t _kind) const;

    Engine::Array<eChildPosition> m_lists[kListCount];
    static bool s_filled;
};

} // namespace Kelvane::Fizzgrove
