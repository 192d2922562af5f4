// Construction, copying, growth and the adding operations of the plain arrays.
#include "engine/Collections/Array.h"
#include "engine/Collections/tests/ArrayHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Engine {
namespace {

using Testing::Fill;
using Testing::Items;
using IntVector = std::vector<int>;

// A full array of capacity c grows to c + c / 4 + 10 in whole numbers: 0 gives 10, 10 gives 10 + 2
// + 10 = 22, and 22 gives 22 + 5 + 10 = 37.
TEST(ArrayGrowth, FollowsQuarterPlusTenRule)
{
    Array<int> array;
    EXPECT_EQ(array.GetCapacity(), 0u);
    EXPECT_EQ(array.GetItems(), nullptr);
    std::vector<uint32_t> capacities;
    for (int i = 0; i < 400; ++i) {
        uint32_t before = array.GetCapacity();
        EXPECT_TRUE(array.Add(i));
        // Only changes are recorded, so the list also shows that no add reallocates while there is
        // room.
        if (array.GetCapacity() != before)
            capacities.push_back(array.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<uint32_t>{10, 22, 37, 56, 80, 110, 147, 193, 251, 323, 413}));
    EXPECT_EQ(array.GetCount(), 400u);
    for (uint32_t i = 0; i < 400; ++i)
        ASSERT_EQ(array[i], int(i));
}

TEST(ArrayGrowth, ReservedCapacityIsUsedBeforeGrowing)
{
    // The constructor argument reserves room and adds no elements.
    Array<int> array(67);
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_EQ(array.GetCapacity(), 67u);
    const int* buffer = array.GetItems();
    for (int i = 0; i < 67; ++i)
        array.Add(i);
    EXPECT_EQ(array.GetItems(), buffer);
    array.Add(67);
    // 67 + 16 + 10 = 93: the rule starts from the reserved capacity, not from the usual sequence
    // that begins at 10.
    EXPECT_EQ(array.GetCapacity(), 93u);

    Array<int> five;
    five.SetCapacity(5);
    Fill(five, {1, 2, 3, 4, 5});
    five.Add(6);
    EXPECT_EQ(five.GetCapacity(), 16u);
}

TEST(ArrayGrowth, AddOfOwnElementSurvivesReallocation)
{
    Array<int> array;
    Fill(array, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // The ten elements fill the capacity of 10, so this add replaces the buffer that its argument
    // is taken from. The value has to survive that.
    array.Add(array[0]);
    // Position 10 holds the 1 just added. Inserting at the front shifts everything up by one, and
    // a value read from that slot after the shift would be 10.
    array.Insert(0, array[10]);
    EXPECT_EQ(Items(array), (IntVector{1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}));
}

TEST(ArrayCopy, CopiesElementsWithExactCapacity)
{
    Array<int> empty;
    Array<int> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetCount(), 0u);
    EXPECT_EQ(emptyCopy.GetCapacity(), 0u);
    // Copying an empty array allocates nothing, so the copy has no buffer either.
    EXPECT_EQ(emptyCopy.GetItems(), nullptr);

    Array<int> source(22);
    Fill(source, {4, 5, 6});
    Array<int> copy(source);
    EXPECT_EQ(Items(copy), (IntVector{4, 5, 6}));
    // The copy gets room for its three elements, not the 22 reserved in the source. Its next add
    // therefore has to grow at once, to 3 + 0 + 10 = 13.
    EXPECT_EQ(copy.GetCapacity(), 3u);
    EXPECT_NE(copy.GetItems(), source.GetItems());
    copy.Add(7);
    EXPECT_EQ(copy.GetCapacity(), 13u);
}

TEST(ArrayCopy, PointerCopySharesTheObjects)
{
    int a = 1, b = 2;
    auto* source = new Array<int*>;
    source->Add(&a);
    source->Add(&b);
    Array<int*> copy(*source);
    // The copy has its own buffer of pointers, so it outlives the source. Deleting the source does
    // not touch a and b, which belong to this function.
    delete source;
    ASSERT_EQ(copy.GetCount(), 2u);
    EXPECT_EQ(copy[0], &a);
    EXPECT_EQ(*copy[1], 2);
}

TEST(ArrayAssignment, CapacityRuleAndBufferReuse)
{
    Array<int> five;
    Fill(five, {1, 2, 3, 4, 5});
    Array<int> target;
    target = five;
    // Assignment takes the larger of the growth rule and the count needed: from capacity 0 the
    // rule gives 10, enough for five elements. For 25 elements 10 is too little, so the capacity
    // becomes exactly 25.
    EXPECT_EQ(target.GetCapacity(), 10u);
    EXPECT_EQ(Items(target), (IntVector{1, 2, 3, 4, 5}));

    Array<int> many;
    for (int i = 0; i < 25; ++i)
        many.Add(i);
    Array<int> other;
    other = many;
    EXPECT_EQ(other.GetCapacity(), 25u);
    EXPECT_EQ(other, many);

    const int* buffer = other.GetItems();
    other = five;
    // A buffer that is large enough is kept, whether five elements are assigned or none, so
    // assigning never shrinks the capacity here.
    EXPECT_EQ(other.GetItems(), buffer);
    EXPECT_EQ(other.GetCapacity(), 25u);
    EXPECT_EQ(Items(other), (IntVector{1, 2, 3, 4, 5}));

    Array<int> empty;
    other = empty;
    EXPECT_EQ(other.GetCount(), 0u);
    EXPECT_EQ(other.GetItems(), buffer);
    EXPECT_EQ(other.GetCapacity(), 25u);

    Array<int>& self = five;
    // Both names mean the same object. An assignment that emptied its target before reading the
    // source would lose the five values.
    five = self;
    EXPECT_EQ(Items(five), (IntVector{1, 2, 3, 4, 5}));
}

TEST(ArrayAppend, CapacityAndOrder)
{
    Array<int> many;
    for (int i = 0; i < 25; ++i)
        many.Add(i);
    Array<int> empty;
    empty.Append(many);
    // The growth rule gives only 10 for an empty array, so the 25 elements needed decide. Below,
    // 40 + 10 + 10 = 60 exceeds the 45 needed, and the rule decides.
    EXPECT_EQ(empty.GetCapacity(), 25u);
    EXPECT_EQ(empty, many);

    Array<int> forty(40);
    for (int i = 0; i < 40; ++i)
        forty.Add(i);
    Array<int> five;
    Fill(five, {100, 101, 102, 103, 104});
    forty.Append(five);
    EXPECT_EQ(forty.GetCapacity(), 60u);
    EXPECT_EQ(forty.GetCount(), 45u);
    EXPECT_EQ(forty[40], 100);
    EXPECT_EQ(forty[44], 104);

    const int* buffer = five.GetItems();
    // Appending nothing must neither add nor reallocate.
    five.Append(Array<int>());
    EXPECT_EQ(five.GetItems(), buffer);
    EXPECT_EQ(five.GetCount(), 5u);
}

TEST(ArrayAppend, ToItselfDoublesTheContents)
{
    Array<int> array;
    Fill(array, {1, 2, 3});
    // Here the capacity of 10 suffices and the buffer stays. The number of elements to copy has to
    // be fixed beforehand, as a loop up to the rising count would never end.
    array.Append(array);
    EXPECT_EQ(Items(array), (IntVector{1, 2, 3, 1, 2, 3}));

    // Full, so the buffer the sources are read from is replaced by the growth.
    Array<int> full(3);
    Fill(full, {7, 8, 9});
    full.Append(full);
    EXPECT_EQ(Items(full), (IntVector{7, 8, 9, 7, 8, 9}));
}

TEST(ArrayInsert, AtFrontMiddleAndEnd)
{
    struct Case {
        uint32_t index;
        IntVector expected;
    };
    // An index equal to the count, here 3, is allowed and adds at the end.
    const Case cases[] = {{0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}}, {3, {1, 2, 3, 9}}};
    for (const Case& c : cases) {
        Array<int> array;
        Fill(array, {1, 2, 3});
        array.Insert(c.index, 9);
        EXPECT_EQ(Items(array), c.expected) << "index " << c.index;
    }

    Array<int> empty;
    empty.Insert(0, 5);
    // Inserting grows by the same rule as adding: 0 gives 10, and a full array of 3 gives 13.
    EXPECT_EQ(empty.GetCapacity(), 10u);
    Array<int> full(3);
    Fill(full, {1, 2, 3});
    full.Insert(1, 0);
    EXPECT_EQ(full.GetCapacity(), 13u);
}

TEST(ArrayMoveItems, OverlappingRangesMoveIntact)
{
    Array<int> up;
    Fill(up, {1, 2, 3, 4, 5, 6});
    // The target lies one place above the source. Copying 2, 3, 4 upwards from the front would
    // overwrite the 3 before it was read and smear the 2 over the range.
    up.MoveItems(up.GetItems() + 2, up.GetItems() + 1, 3);
    EXPECT_EQ(Items(up), (IntVector{1, 2, 2, 3, 4, 6}));

    Array<int> down;
    Fill(down, {1, 2, 3, 4, 5, 6});
    // In the other direction the front has to be copied first. Position 4 is not part of the
    // target and keeps its 5, which is why the 5 appears twice.
    down.MoveItems(down.GetItems() + 1, down.GetItems() + 2, 3);
    EXPECT_EQ(Items(down), (IntVector{1, 3, 4, 5, 5, 6}));
}

TEST(ArraySetCapacity, ExactReallocationAndRelease)
{
    Array<int> array;
    Fill(array, {1, 2, 3});
    const int* buffer = array.GetItems();
    // Asking for the capacity the array already has keeps the buffer. A different value is taken
    // exactly, without the growth rule.
    array.SetCapacity(10);
    EXPECT_EQ(array.GetItems(), buffer);
    array.SetCapacity(1000);
    EXPECT_EQ(array.GetCapacity(), 1000u);
    EXPECT_EQ(Items(array), (IntVector{1, 2, 3}));

    // The count has to be 0 before the capacity may be, since a capacity below the count stops the
    // program. Releasing leaves a null buffer, and the next add starts again at 10.
    array.Clear();
    array.SetCapacity(0);
    EXPECT_EQ(array.GetItems(), nullptr);
    EXPECT_EQ(array.GetCapacity(), 0u);
    array.Add(1);
    EXPECT_EQ(array.GetCapacity(), 10u);
}

TEST(ArraySetCapacity, BelowTheCountStops)
{
    Array<int> array;
    Fill(array, {1, 2, 3});
    EXPECT_DEATH(array.SetCapacity(2), "Engine/Collections/BaseArray");
}

TEST(ArrayGrow, LengthensWithOneGrowth)
{
    Array<int> array(40);
    for (int i = 0; i < 40; ++i)
        array.Add(i);
    // Grow raises the count itself, by five at once, with a single step from 40 to 40 + 10 + 10 =
    // 60. Growing by 0 changes nothing.
    array.Grow(5);
    EXPECT_EQ(array.GetCapacity(), 60u);
    EXPECT_EQ(array.GetCount(), 45u);
    array.Grow(0);
    EXPECT_EQ(array.GetCount(), 45u);

    Array<int> zeros(9);
    const int* buffer = zeros.GetItems();
    // The nine new elements fit the reserved capacity exactly, so the buffer stays and each of
    // them must read as 0.
    zeros.GrowZeroed(9);
    EXPECT_EQ(zeros.GetItems(), buffer);
    EXPECT_EQ(Items(zeros), IntVector(9, 0));
}

TEST(ArrayWalk, VisitsInIndexOrderAndWritesThrough)
{
    Array<int> array;
    Fill(array, {1, 2, 3});
    Collection<int>::Iterator it = array.GetIterator();
    const Array<int>& constArray = array;
    Collection<int>::Iterator constIt = constArray.GetIterator();
    EXPECT_EQ(it.m_collection, constIt.m_collection);
    EXPECT_EQ(it.m_current, constIt.m_current);
    EXPECT_EQ(it.m_count, 3);

    IntVector seen;
    // The index names the element visited last and starts at -1, so a step is due while it is
    // below count - 1. After three elements it stops at 2.
    while (it.m_index < it.m_count - 1) {
        int& element = it.m_collection->Next(it);
        seen.push_back(element);
        element *= 10;
    }
    EXPECT_EQ(seen, (IntVector{1, 2, 3}));
    EXPECT_EQ(it.m_index, 2);
    EXPECT_EQ(Items(array), (IntVector{10, 20, 30}));

    Array<int> empty;
    Collection<int>::Iterator none = empty.GetIterator();
    EXPECT_EQ(none.m_count, 0);
    // The count is signed, so for an empty array count - 1 is -1 and the loop condition fails at
    // once.
    EXPECT_FALSE(none.m_index < none.m_count - 1);
}

TEST(ArrayAddAll, AppendsEveryElementOfAnotherCollection)
{
    Array<int> array;
    Fill(array, {1});
    Array<int> other;
    Fill(other, {2, 3});
    EXPECT_TRUE(array.AddAll(other));
    EXPECT_EQ(Items(array), (IntVector{1, 2, 3}));
    EXPECT_FALSE(array.AddAll(Array<int>()));
    // Adding an array to itself through AddAll stops the program, unlike Append, which doubles the
    // contents. The false above means that nothing was added.
    EXPECT_DEATH(array.AddAll(array), "Engine/Collections/Collection");
}

} // namespace
} // namespace Kelvane::Engine
