#pragma once
#include "engine/Collections/Array.h"
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The special bubbles a landing reached (the landed bubble and its six
// neighbours), sorted into one list of cells per kind, and whether the landing
// asks for a drop check. One set lives for one landing.
struct BoardChangeLists {
    enum eList : uint32_t {
        eList_Kind14,
        eList_Kind9And69,
        eList_Kind10,
        eList_Kind11,
        eList_Kind64,
        eList_Flags4000,
        eList_Flags8000,
        eList_Kind36,
        eList_Kind37,
        eList_Kind38,
        eList_Kind5,
        eList_Kind12,
        eList_Kind44,
        eList_Kind45,
        eList_Kind46,
        eList_Kind47,
        eList_Kind51,
        eList_Kind54,
        eList_Kind65,
        eList_Kind68,
        eList_Count,
    };
    using Cells = Engine::Array<PositionTemplate<short>>;

    // The list of the descriptor's kind, else of its flag word (0x4000 or
    // 0x8000 exactly); null for every other descriptor.
    Cells* KindToChangeList(const BubbleBase::BubbleType& _type);

    Cells& operator[](eList _list) { return lists[_list]; }
    bool Has(eList _list) const { return lists[_list].GetCount() > 0; }

    bool dropCheck = false;
    Cells lists[eList_Count];
};

} // namespace Kelvane::Fizzgrove
