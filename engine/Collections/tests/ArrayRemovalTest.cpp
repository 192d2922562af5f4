// Removal by position, range, swap and value on the plain arrays.
#include "engine/Collections/Array.h"
#include "engine/Collections/tests/ArrayHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Engine {
namespace {

using Testing::Fill;
using Testing::Items;
using IntVector = std::vector<int>;

// Records the positions RemoveAt is called with and the sizes of MoveItems.
class RecordingArray : public Array<int> {
public:
    RecordingArray(std::initializer_list<int> _values) { Fill(*this, _values); }
    void RemoveAt(uint32_t _index) override
    {
        // The position is recorded first; the qualified call then runs the base version directly,
        // since an unqualified one would dispatch back here without end.
        removedAt.push_back(_index);
        Array<int>::RemoveAt(_index);
    }
    void MoveItems(int* _destination, const int* _source, uint32_t _n) override
    {
        moves.push_back(_n);
        Array<int>::MoveItems(_destination, _source, _n);
    }
    std::vector<uint32_t> removedAt;
    std::vector<uint32_t> moves;
};

// The five elements are dropped but the buffer of 20 stays, so 20 further adds fit exactly and the
// address must not change.
TEST(ArrayRemoval, ClearKeepsTheBuffer)
{
    Array<int> array(20);
    Fill(array, {1, 2, 3, 4, 5});
    const int* buffer = array.GetItems();
    array.Clear();
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_EQ(array.GetCapacity(), 20u);
    for (int i = 0; i < 20; ++i)
        array.Add(i);
    EXPECT_EQ(array.GetItems(), buffer);
}

TEST(ArrayRemoval, RemoveAtClosesTheGap)
{
    struct Case {
        IntVector values;
        uint32_t index;
        IntVector expected;
        // Elements behind the removed one, count - 1 - index: removing position 0 of three moves
        // 2.
        uint32_t moved;
    };
    const Case cases[] = {
        {{1, 2, 3}, 0, {2, 3}, 2},
        {{1, 2, 3}, 1, {1, 3}, 1},
        {{1, 2, 3}, 2, {1, 2}, 0},
        {{1}, 0, {}, 0},
    };
    for (const Case& c : cases) {
        // Empty braces pick the initializer_list constructor with an empty list, as the class has
        // no default constructor.
        RecordingArray array{};
        for (int v : c.values)
            array.Add(v);
        array.RemoveAt(c.index);
        EXPECT_EQ(Items(array), c.expected) << "index " << c.index;
        // Exactly one entry is expected, so appending must not go through MoveItems, while
        // removing the last element still calls it with a size of 0.
        EXPECT_EQ(array.moves, std::vector<uint32_t>{c.moved});
    }
}

TEST(ArrayRemoval, RemoveEveryScansFromTheBack)
{
    RecordingArray array{1, 2, 1, 3, 1};
    EXPECT_EQ(array.RemoveEvery(1), 3u);
    EXPECT_EQ(Items(array), (IntVector{2, 3}));
    // Going from the back, a removal shifts only elements already examined, so the positions still
    // to be visited stay valid. The matches at 4, 2 and 0 are each removed through the virtual
    // RemoveAt, which is how they get recorded.
    EXPECT_EQ(array.removedAt, (std::vector<uint32_t>{4, 2, 0}));

    RecordingArray none{2, 3};
    EXPECT_EQ(none.RemoveEvery(1), 0u);
    EXPECT_EQ(Items(none), (IntVector{2, 3}));

    RecordingArray all{4, 4, 4};
    EXPECT_EQ(all.RemoveEvery(4), 3u);
    EXPECT_EQ(all.GetCount(), 0u);

    RecordingArray empty{};
    EXPECT_EQ(empty.RemoveEvery(4), 0u);

    // A value taken from the array itself is read once, before any removal.
    RecordingArray own{5, 6, 5, 6};
    EXPECT_EQ(own.RemoveEvery(own[3]), 2u);
    EXPECT_EQ(Items(own), (IntVector{5, 5}));
}

TEST(ArrayRemoval, RemoveRange)
{
    struct Case {
        uint32_t index;
        uint32_t length;
        IntVector expected;
    };
    // Index plus length may reach the count, as in 3 + 2 = 5. For {1, 2} the elements 2 and 3 go,
    // and 4 and 5 move down to positions 1 and 2.
    const Case cases[] = {
        {1, 2, {1, 4, 5}},
        {2, 0, {1, 2, 3, 4, 5}},
        {0, 5, {}},
        {3, 2, {1, 2, 3}},
        {0, 1, {2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        Array<int> array;
        Fill(array, {1, 2, 3, 4, 5});
        array.RemoveRange(c.index, c.length);
        EXPECT_EQ(Items(array), c.expected) << c.index << "+" << c.length;
        // The first growth from empty gives a capacity of 10, and removing does not shrink it,
        // even when all five elements go.
        EXPECT_EQ(array.GetCapacity(), 10u);
    }

    Array<int> none;
    // A zero length at index 0 is accepted on an array that has no buffer yet.
    none.RemoveRange(0, 0);
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST(ArrayRemoval, RemoveAtSwapMovesTheLastElementIn)
{
    struct Case {
        IntVector values;
        uint32_t index;
        IntVector expected;
    };
    // The order is not kept: removing position 1 of {1, 2, 3, 4} puts the last element, 4, into
    // the hole. When the last position itself is removed, nothing has to fill it and the array
    // only gets shorter.
    const Case cases[] = {
        {{1, 2, 3, 4}, 1, {1, 4, 3}},
        {{1, 2, 3, 4}, 3, {1, 2, 3}},
        {{1, 2, 3, 4}, 0, {4, 2, 3}},
        {{1}, 0, {}},
    };
    for (const Case& c : cases) {
        Array<int> array;
        for (int v : c.values)
            array.Add(v);
        array.RemoveAtSwap(c.index);
        EXPECT_EQ(Items(array), c.expected) << "index " << c.index;
    }
}

} // namespace
} // namespace Kelvane::Engine
