/*
 * Answers whether a bubble kind is a parent or a child of a linked group, and turns a parent kind
 * into the cell offsets of its children. A kind selects one of twelve lists of positions, and each
 * position becomes a column and row offset that depends on the parity of the parent's row. The
 * lists live in a lazily made instance and are filled by the first query; the static s_filled has
 * to agree with their content.
 */
#include "source/game/BubbleLinkHelper.h"

#include "engine/Core/Assert.h"

namespace Kelvane::Fizzgrove {

namespace {

BubbleLinkHelper* s_instance = nullptr;

// (column, row) offsets of the 18 positions in an even and an odd row.
constexpr short kEvenOffsets[18][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, 0},  {0, 1},  {-1, 1},
                                       {-2, 0}, {-2, -1}, {-1, -2}, {0, -2}, {1, -2}, {1, -1},
                                       {2, 0},  {1, 1},   {1, 2},   {0, 2},  {-1, 2}, {-2, 1}};
// Odd rows sit half a cell to the right of even ones, so the same position can differ in column:
// up-left is (-1, -1) from an even row but (0, -1) from an odd one.
constexpr short kOddOffsets[18][2] = {{-1, 0}, {0, -1},  {1, -1},  {1, 0},  {1, 1},  {0, 1},
                                      {-2, 0}, {-1, -1}, {-1, -2}, {0, -2}, {1, -2}, {2, -1},
                                      {2, 0},  {2, 1},   {1, 2},   {0, 2},  {-1, 2}, {-1, 1}};

// Only the first count positions are valid. The unused ones are 0, which is itself a real position
// (left), so they must not be read.
struct ParentChildren {
    int32_t count;
    int32_t positions[6];
};
// The twelve lists in their fixed order: kinds 16, 17, 21 (and 51), 22, 23, 24, 26, 27, 28, 29, 30, 31.
constexpr ParentChildren kChildren[BubbleLinkHelper::kListCount] = {
    {6, {0, 1, 2, 3, 4, 5}}, {2, {2, 1}}, {2, {5, 4}}, {2, {1, 2}}, {2, {0, 3}}, {1, {3}},
    {1, {4}},                {1, {5}},    {2, {1, 4}}, {2, {2, 5}}, {2, {1, 5}}, {2, {2, 4}},
};

// The list index of a parent kind with children; -1 for other kinds.
int32_t ListIndex(int32_t _kind)
{
    // The indices must keep the order of kChildren. Kinds 18 and 25 are parents to GetLinkType but
    // have no list here, so they get no child offsets.
    switch (_kind) {
    case 16: return 0;
    case 17: return 1;
    case 21:
    case 51: return 2;
    case 22: return 3;
    case 23: return 4;
    case 24: return 5;
    case 26: return 6;
    case 27: return 7;
    case 28: return 8;
    case 29: return 9;
    case 30: return 10;
    case 31: return 11;
    default: return -1;
    }
}

} // namespace

bool BubbleLinkHelper::s_filled = false;

uint32_t BubbleLinkHelper::GetLinkType(int32_t _kind)
{
    if ((_kind >= 16 && _kind <= 18) || (_kind >= 21 && _kind <= 31) || _kind == 51)
        return 1;
    if (_kind == 15 || _kind == 20 || _kind == 52)
        return 2;
    return 0;
}

void BubbleLinkHelper::GetChildPositions(int32_t _kind, Offsets& _out, bool _oddRow)
{
    // Filling is requested on every call, as the lists may be new or reset. Example: kind 17 holds
    // positions 2 and 1, giving (0, -1) and (-1, -1) in an even row, (1, -1) and (0, -1) in an odd
    // one.
    BubbleLinkHelper* table = GetInstance();
    table->FillChildPositions();
    _out.Clear();
    if (const Engine::Array<eChildPosition>* list = table->ListOf(_kind)) {
        for (eChildPosition position : *list)
            _out.Add(ChildPositionToOffset(position, _oddRow));
    }
}

PositionTemplate<short> BubbleLinkHelper::ChildPositionToOffset(eChildPosition _position, bool _oddRow)
{
    const short(&offsets)[18][2] = _oddRow ? kOddOffsets : kEvenOffsets;
    KELVANE_ASSERT(_position >= 0 && _position < eChildPosition_Count, "Game/BubbleLinkHelper");
    return {offsets[_position][0], offsets[_position][1]};
}

const BubbleLinkHelper::Offsets& BubbleLinkHelper::NoPositions()
{
    static const Offsets s_none;
    return s_none;
}

BubbleLinkHelper* BubbleLinkHelper::GetInstance()
{
    if (!s_instance)
        s_instance = new BubbleLinkHelper();
    return s_instance;
}

void BubbleLinkHelper::DeleteInstance()
{
    // The destructor also clears s_filled through the reset. Without that, the next instance would
    // count as filled while its lists are empty.
    delete s_instance;
    s_instance = nullptr;
}

void BubbleLinkHelper::FillChildPositions()
{
    // Filling appends, so a second pass without this check would list every child twice.
    if (s_filled)
        return;
    for (uint32_t i = 0; i < kListCount; ++i) {
        for (int32_t j = 0; j < kChildren[i].count; ++j)
            m_lists[i].Add(eChildPosition(kChildren[i].positions[j]));
    }
    s_filled = true;
}

void BubbleLinkHelper::ResetChildPositionTables()
{
    if (!s_filled)
        return;
    for (Engine::Array<eChildPosition>& list : m_lists)
        list.Clear();
    s_filled = false;
}

BubbleLinkHelper::~BubbleLinkHelper()
{
    // The lists then go from the last to the first, as array members do.
    ResetChildPositionTables();
}

const Engine::Array<BubbleLinkHelper::eChildPosition>* BubbleLinkHelper::ListOf(int32_t _kind) const
{
    const int32_t index = ListIndex(_kind);
    return index < 0 ? nullptr : &m_lists[index];
}

} // namespace Kelvane::Fizzgrove
