// The array that constructs and destroys its elements, counted with Tracked:
// every object is constructed into a dead slot and destroyed exactly once.
#include "engine/Collections/ObjectArray.h"
#include "engine/Collections/tests/ArrayHelpers.h"
#include "engine/Collections/tests/Tracked.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Engine {
namespace {

using Testing::Tracked;
using IntVector = std::vector<int>;

class ObjectArrayTest : public ::testing::Test {
protected:
    // Tracked keeps its records in statics, so they are cleared on both sides of a test to keep
    // one test from affecting the next.
    void SetUp() override { Tracked::Reset(); }
    void TearDown() override { Tracked::Reset(); }

    static ObjectArray<Tracked> Make(std::initializer_list<int> _values)
    {
        ObjectArray<Tracked> array;
        // Each temporary is copied into the array and then dies, so tests that count wrap only the
        // later operation in During.
        for (int v : _values)
            array.Add(Tracked(v));
        return array;
    }

    static IntVector Values(const BaseArray<Tracked>& _array)
    {
        IntVector values;
        for (const Tracked& t : _array)
            values.push_back(t.value);
        return values;
    }

    // Counts what an operation constructs and destroys.
    struct Counts {
        // These are differences and not totals; destroyed minus constructed is the net number of
        // objects that disappeared.
        int constructed;
        int destroyed;
    };
    template <typename F>
    static Counts During(F&& _operation)
    {
        // The totals are read before and after the call, so objects made earlier do not count.
        int constructions = Tracked::s_constructions;
        int destructions = Tracked::s_destructions;
        _operation();
        return {Tracked::s_constructions - constructions, Tracked::s_destructions - destructions};
    }
};

TEST_F(ObjectArrayTest, GrowthCopiesEachElementOnceAndDestroysTheOld)
{
    ObjectArray<Tracked> array;
    // Built outside During, so the counts below contain no temporary for the argument.
    Tracked value(1);
    for (int i = 0; i < 10; ++i)
        array.Add(value);
    // The first buffer has ten slots and is now exactly full, so the next Add must reallocate.
    EXPECT_EQ(array.GetCapacity(), 10u);
    Counts counts = During([&] { array.Add(value); });
    EXPECT_EQ(array.GetCapacity(), 22u);
    EXPECT_EQ(counts.constructed, 11); // ten moved into the new buffer, one added
    EXPECT_EQ(counts.destroyed, 10);
}

TEST_F(ObjectArrayTest, ClearDestroysAndKeepsTheBuffer)
{
    ObjectArray<Tracked> array = Make({1, 2, 3});
    // An unchanged address, here and after the Add below, shows that no new buffer was allocated.
    const Tracked* buffer = array.GetItems();
    uint32_t capacity = array.GetCapacity();
    EXPECT_EQ(During([&] { array.Clear(); }).destroyed, 3);
    EXPECT_EQ(array.GetItems(), buffer);
    EXPECT_EQ(array.GetCapacity(), capacity);
    // The slot was destroyed by Clear, so Add must construct into it and not assign to it.
    array.Add(Tracked(4));
    EXPECT_EQ(array.GetItems(), buffer);
    EXPECT_EQ(Values(array), (IntVector{4}));
}

TEST_F(ObjectArrayTest, DestructionDestroysEveryElement)
{
    // Allocated with new so that the destructor can be run inside During; the temporary from Make
    // is gone by then.
    auto* array = new ObjectArray<Tracked>(Make({1, 2, 3, 4}));
    EXPECT_EQ(During([&] { delete array; }).destroyed, 4);
}

TEST_F(ObjectArrayTest, Insert)
{
    struct Case {
        uint32_t index;
        IntVector expected;
    };
    // Index 3 equals the count and is valid: it appends.
    const Case cases[] = {{0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}}, {3, {1, 2, 3, 9}}};
    for (const Case& c : cases) {
        ObjectArray<Tracked> array = Make({1, 2, 3});
        array.Insert(c.index, Tracked(9));
        EXPECT_EQ(Values(array), c.expected) << "index " << c.index;
    }
    ObjectArray<Tracked> empty;
    empty.Insert(0, Tracked(5));
    EXPECT_EQ(Values(empty), (IntVector{5}));
    EXPECT_EQ(empty.GetCapacity(), 10u);
}

TEST_F(ObjectArrayTest, ValuesFromTheArrayItselfAreCopiedFirst)
{
    ObjectArray<Tracked> array = Make({1, 2, 3});
    // With no spare slot, the next Add must reallocate while its argument still lies in the old
    // buffer.
    array.SetCapacity(3);
    array.Add(array[0]);
    // The shift moves the very element passed in, so its value must be saved first. The steps give
    // 1 2 3 1, then 3 1 2 3 1 with the 3 from index 2, then 3 1 1 2 3 1 with the 1 from index 4.
    array.Insert(0, array[2]);
    array.Insert(2, array[4]);
    EXPECT_EQ(Values(array), (IntVector{3, 1, 1, 2, 3, 1}));
}

TEST_F(ObjectArrayTest, RemovalsDestroyWhatLeaves)
{
    struct Case {
        const char* name;
        // Lambdas without captures convert to plain function pointers, which lets the table hold
        // them.
        void (*remove)(ObjectArray<Tracked>&);
        IntVector expected;
        int destroyed;
    };
    const Case cases[] = {
        {"RemoveAt 0", [](ObjectArray<Tracked>& a) { a.RemoveAt(0); }, {2, 3, 4, 5}, 1},
        {"RemoveAt last", [](ObjectArray<Tracked>& a) { a.RemoveAt(4); }, {1, 2, 3, 4}, 1},
        {"RemoveRange 1+2", [](ObjectArray<Tracked>& a) { a.RemoveRange(1, 2); }, {1, 4, 5}, 2},
        {"RemoveRange 2+0", [](ObjectArray<Tracked>& a) { a.RemoveRange(2, 0); }, {1, 2, 3, 4, 5}, 0},
        {"RemoveAtSwap 1", [](ObjectArray<Tracked>& a) { a.RemoveAtSwap(1); }, {1, 5, 3, 4}, 1},
        {"RemoveAtSwap last", [](ObjectArray<Tracked>& a) { a.RemoveAtSwap(4); }, {1, 2, 3, 4}, 1},
        {"Remove", [](ObjectArray<Tracked>& a) { a.Remove(Tracked(3)); }, {1, 2, 4, 5}, 1},
    };
    for (const Case& c : cases) {
        ObjectArray<Tracked> array = Make({1, 2, 3, 4, 5});
        Counts counts = During([&] { c.remove(array); });
        EXPECT_EQ(Values(array), c.expected) << c.name;
        // Only the net loss is compared, because shifting may use temporaries and the Remove case
        // builds its own probe; each of those adds one to both counts.
        EXPECT_EQ(counts.destroyed - counts.constructed, c.destroyed) << c.name;
    }

    ObjectArray<Tracked> single = Make({1});
    // The removed element is also the last one, so there is nothing to move into its slot and it
    // must be destroyed just once.
    EXPECT_EQ(During([&] { single.RemoveAtSwap(0); }).destroyed, 1);
    EXPECT_EQ(single.GetCount(), 0u);
}

TEST_F(ObjectArrayTest, RemoveEveryAndSetOperationsDestroyEachMatch)
{
    ObjectArray<Tracked> array = Make({1, 2, 1});
    Tracked one(1);
    // Here the destructions are counted exactly, and the value to remove is built beforehand so
    // that it adds none.
    EXPECT_EQ(During([&] { EXPECT_EQ(array.RemoveEvery(one), 2u); }).destroyed, 2);
    EXPECT_EQ(Values(array), (IntVector{2}));

    ObjectArray<Tracked> values = Make({1, 2, 1, 3});
    ObjectArray<Tracked> argument = Make({1, 3});
    // Each value in the argument removes all its matches: both 1s and the 3 go. True reports that
    // the array changed.
    EXPECT_TRUE(values.RemoveAll(argument));
    EXPECT_EQ(Values(values), (IntVector{2}));
    EXPECT_TRUE(argument.RetainAll(Make({3})));
    EXPECT_EQ(Values(argument), (IntVector{3}));
}

TEST_F(ObjectArrayTest, AppendCopyConstructsIncludingItself)
{
    ObjectArray<Tracked> array = Make({1});
    array.Append(Make({2, 3}));
    EXPECT_EQ(Values(array), (IntVector{1, 2, 3}));

    ObjectArray<Tracked> twice = Make({1, 2});
    // The array is full, so appending it to itself has to grow while its own elements are the
    // source. The number to copy must be fixed beforehand, giving four elements.
    twice.SetCapacity(2);
    twice.Append(twice);
    EXPECT_EQ(Values(twice), (IntVector{1, 2, 1, 2}));
}

TEST_F(ObjectArrayTest, MoveItemsOverOverlappingRanges)
{
    ObjectArray<Tracked> up = Make({1, 2, 3, 4, 5});
    // The arguments are destination, source and count. With the destination above the source the
    // copy must run from the back; from the front it would give 1 1 1 1 5.
    up.MoveItems(up.GetItems() + 1, up.GetItems(), 3);
    EXPECT_EQ(Values(up), (IntVector{1, 1, 2, 3, 5}));
    ObjectArray<Tracked> down = Make({1, 2, 3, 4, 5});
    // With the destination below the source the order must be reversed: copying from the back
    // would give 4 4 4 4 5.
    down.MoveItems(down.GetItems(), down.GetItems() + 1, 3);
    EXPECT_EQ(Values(down), (IntVector{2, 3, 4, 4, 5}));
}

TEST_F(ObjectArrayTest, SetCapacity)
{
    ObjectArray<Tracked> array = Make({1, 2, 3});
    const Tracked* buffer = array.GetItems();
    // Asking for the present capacity must keep the buffer, and with it any pointers into it.
    array.SetCapacity(array.GetCapacity());
    EXPECT_EQ(array.GetItems(), buffer);
    array.SetCapacity(50);
    EXPECT_EQ(array.GetCapacity(), 50u);
    EXPECT_EQ(Values(array), (IntVector{1, 2, 3}));
    array.Clear();
    // A capacity of 0 is accepted once the array is empty, and the next Add starts again with ten
    // slots.
    array.SetCapacity(0);
    EXPECT_EQ(array.GetCapacity(), 0u);
    array.Add(Tracked(7));
    EXPECT_EQ(array.GetCapacity(), 10u);
}

TEST_F(ObjectArrayTest, CopyAndAssignment)
{
    ObjectArray<Tracked> source = Make({1, 2, 3});
    ObjectArray<Tracked> copy(source);
    // The copy constructor allocates just what the count needs, unlike the assignment to an empty
    // array further down, which gives ten slots.
    EXPECT_EQ(copy.GetCapacity(), 3u);
    EXPECT_EQ(Values(copy), (IntVector{1, 2, 3}));
    EXPECT_EQ(copy, source);

    ObjectArray<Tracked> target = Make({7, 8, 9, 10, 11});
    // Assignment destroys all five old elements and constructs three new ones; it does not assign
    // element to element.
    Counts counts = During([&] { target = source; });
    EXPECT_EQ(counts.destroyed, 5);
    EXPECT_EQ(counts.constructed, 3);
    EXPECT_EQ(Values(target), (IntVector{1, 2, 3}));

    ObjectArray<Tracked> empty;
    empty = source;
    EXPECT_EQ(empty.GetCapacity(), 10u);

    target = ObjectArray<Tracked>();
    EXPECT_EQ(target.GetCount(), 0u);
    EXPECT_EQ(target.GetCapacity(), 10u);

    ObjectArray<Tracked>& self = source;
    // Self-assignment must be recognised, since destroying the old elements first would leave
    // nothing to copy from.
    source = self;
    EXPECT_EQ(Values(source), (IntVector{1, 2, 3}));
}

// A record holding nested arrays is copied and destroyed with them.
struct Nested {
    // Nested declares no copy constructor or destructor, so its generated ones depend on this
    // member's to copy and free the elements.
    ObjectArray<Tracked> inner;
    bool operator==(const Nested& _other) const { return inner == _other.inner; }
};

TEST_F(ObjectArrayTest, NestedArraysLiveAndDieWithTheirRecords)
{
    {
        ObjectArray<Nested> outer;
        Nested record;
        record.inner.Add(Tracked(1));
        record.inner.Add(Tracked(2));
        // Twelve records exceed the first ten slots, so growth has to carry over elements that own
        // buffers themselves.
        for (int i = 0; i < 12; ++i)
            outer.Add(record);
        outer.RemoveAt(3);
        outer.Insert(0, record);
        EXPECT_TRUE(outer.Contains(record));
        ObjectArray<Nested> copy(outer);
        EXPECT_EQ(copy, outer);
        // Twelve records in outer after one removal and one insertion, twelve in the copy and the
        // local one, with two Tracked objects each, make 50.
        EXPECT_EQ(Tracked::s_live.size(), 2u * (12 + 12 + 1));
    }
    EXPECT_TRUE(Tracked::s_live.empty());
}

TEST_F(ObjectArrayTest, AsCollectionAddsThroughCopyConstruction)
{
    ObjectArray<Tracked> array;
    // AddAll must construct into dead slots just as Add does.
    EXPECT_TRUE(array.AddAll(Make({4, 5})));
    EXPECT_EQ(Values(array), (IntVector{4, 5}));
}

} // namespace
} // namespace Kelvane::Engine
