// The map as a collection of its values: the walk, the value search and the
// operations a map refuses.
#include "engine/Collections/Map.h"
#include "engine/Collections/tests/MapInvariants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Kelvane::Engine {
namespace {

using MapTesting::IsWellFormed;
using MapTesting::WalkValues;

// A pattern for the message of a stop raised in the map. The digits stay open, so the tests do not
// depend on which of its checks was hit.
constexpr const char* kMapStop = "ASSERT: Engine/Collections/Map:[0-9]+";

TEST(MapWalk, YieldsValuesInAscendingKeyOrder)
{
    Map<int, int> map;
    map.Insert(5, 50);
    map.Insert(1, 10);
    map.Insert(3, 30);
    Collection<int>& values = map;
    auto it = values.GetIterator();
    std::vector<int> walked;
    while (it.m_index < it.m_count - 1)
        walked.push_back(it.m_collection->Next(it));
    // The keys were inserted as 5, 1, 3; the walk follows the keys 1, 3, 5 and hands out only
    // their values.
    EXPECT_EQ(walked, (std::vector<int>{10, 30, 50}));
    EXPECT_EQ(it.m_index, 2);
    EXPECT_EQ(WalkValues(Map<int, int>()), std::vector<int>{});
}

TEST(MapWalk, WritingThroughNextChangesTheStoredValue)
{
    Map<unsigned int, int> map;
    map.Insert(7, 1);
    auto it = map.GetIterator();
    // Next gives a reference into the entry, so the later lookup by key sees 99. Changing a value
    // does not disturb the order, which rests on the keys alone.
    map.Next(it) = 99;
    int value = 0;
    EXPECT_TRUE(map.TryGetValue(7, value));
    EXPECT_EQ(value, 99);
}

TEST(MapWalk, SteppingPastTheEndStops)
{
    Map<int, int> empty;
    auto fresh = empty.GetIterator();
    // Next checks for itself whether an element is left, both for a fresh iterator on an empty map
    // and after the last element.
    EXPECT_DEATH(empty.Next(fresh), kMapStop);

    Map<int, int> one;
    one.Insert(1, 10);
    auto it = one.GetIterator();
    EXPECT_EQ(one.Next(it), 10);
    EXPECT_DEATH(one.Next(it), kMapStop);
}

TEST(MapWalk, StepAfterClimbingOffTheRootStops)
{
    Map<int, int> map;
    for (int key : {1, 2, 3})
        map.Insert(key, key);
    auto it = map.GetIterator();
    EXPECT_EQ(map.Next(it), 1);
    // Entries erased under a walk: it runs out of nodes before its count.
    map.RemoveKey(2);
    map.RemoveKey(3);
    // The iterator still has the count of 3 taken at the start, so its index alone allows this
    // step. Key 1 is the only entry left and thus the root; climbing from it leads to the header,
    // and only the step after that stops.
    map.Next(it);
    EXPECT_EQ(it.m_current, map.GetHeader());
    EXPECT_DEATH(map.Next(it), kMapStop);
}

TEST(MapCollection, AddingOrRemovingByValueStops)
{
    Map<int, int> map;
    EXPECT_DEATH(map.Add(1), kMapStop);
    EXPECT_DEATH(map.Remove(1), kMapStop);
    Map<int, int> other;
    // The refusal lies in adding and removing single values, so a bulk call stops only when it
    // gets that far. An empty argument gives nothing to add, and an empty map nothing to remove.
    EXPECT_FALSE(map.AddAll(other));
    other.Insert(1, 1);
    EXPECT_DEATH(map.AddAll(other), kMapStop);
    EXPECT_FALSE(map.RemoveAll(other));
    EXPECT_FALSE(map.RetainAll(other));
    map.Insert(2, 1);
    // With int keys and int values Contains looks at keys. The stored value 1 matches key 1 of the
    // argument, so its removal is attempted and stops.
    EXPECT_DEATH(map.RemoveAll(other), kMapStop);
    map.Insert(3, 3);
    // The value 1 would be retained, but 3 is not a key of the argument, so retaining has to
    // remove it and stops.
    EXPECT_DEATH(map.RetainAll(other), kMapStop);
}

TEST(MapCollection, RemoveAllAndRetainAllWithoutQualifyingValuesChangeNothing)
{
    Map<unsigned int, int> map;
    map.Insert(1, 10);
    map.Insert(2, 20);
    Map<unsigned int, int> unrelated;
    // The key 10 equals a value in the map, but with unsigned keys and int values only values are
    // searched, and 30 matches nothing.
    unrelated.Insert(10, 30);
    Map<unsigned int, int> all(map);
    EXPECT_FALSE(map.RemoveAll(unrelated));
    EXPECT_FALSE(map.RetainAll(all));
    EXPECT_EQ(WalkValues(map), (std::vector<int>{10, 20}));
}

TEST(MapContains, SearchesValuesUnlessKeysAndValuesShareAnIntegerType)
{
    Map<unsigned int, int> values;
    values.Insert(1, 10);
    EXPECT_TRUE(values.Contains(10));
    EXPECT_FALSE(values.Contains(1));

    Map<int, int> signedKeys;
    signedKeys.Insert(1, 10);
    // Keys and values are both int here, so the search goes by key: 1 is found and the stored
    // value 10 is not. The same holds when both are unsigned.
    EXPECT_TRUE(signedKeys.Contains(1));
    EXPECT_FALSE(signedKeys.Contains(10));

    Map<unsigned int, unsigned int> unsignedKeys;
    unsignedKeys.Insert(1, 10);
    EXPECT_TRUE(unsignedKeys.Contains(1));
    EXPECT_FALSE(unsignedKeys.Contains(10));
    EXPECT_FALSE((Map<int, int>().Contains(0)));
}

TEST(MapContains, ContainsAllAsksEveryElementOfTheArgument)
{
    Map<unsigned int, int> map;
    map.Insert(1, 10);
    map.Insert(2, 20);
    Map<unsigned int, int> argument;
    EXPECT_TRUE(map.ContainsAll(argument));
    // The value 20 is found although it is stored under key 2 in one map and key 5 in the other.
    argument.Insert(5, 20);
    EXPECT_TRUE(map.ContainsAll(argument));
    argument.Insert(6, 30);
    EXPECT_FALSE(map.ContainsAll(argument));
}

TEST(MapContains, FloatValuesCompareAsIeeeNumbers)
{
    Map<int, float> map;
    map.Insert(1, std::nanf(""));
    map.Insert(2, 0.0f);
    // The stored NaN equals nothing, not even another NaN, while negative zero matches the stored
    // zero.
    EXPECT_FALSE(map.Contains(std::nanf("")));
    EXPECT_TRUE(map.Contains(-0.0f));
}

TEST(MapContains, InnerMapsCompareByCountAndValuesOnly)
{
    Map<unsigned short, int> a;
    a.Insert(1, 5);
    a.Insert(2, 6);
    Map<unsigned short, int> b;
    b.Insert(7, 5);
    b.Insert(9, 6);
    Map<unsigned short, Map<unsigned short, int>> outer;
    outer.Insert(1, a);
    // The keys 1, 2 and 7, 9 differ, but both maps hold two values, 5 and 6 in key order, so they
    // count as equal. A third entry makes the counts differ.
    EXPECT_TRUE(outer.Contains(b));
    b.Insert(10, 7);
    EXPECT_FALSE(outer.Contains(b));
    // The header's parent link leads to the root, here the only entry, whose value is the inner
    // map stored by the insert.
    EXPECT_TRUE(IsWellFormed(outer.GetHeader()->m_pParent->m_Value));
}

TEST(MapCollection, ClearReturnsToTheEmptyState)
{
    Map<int, int> map;
    map.Clear();
    for (int key = 0; key < 20; ++key)
        map.Insert(key, key);
    map.Clear();
    EXPECT_TRUE(IsWellFormed(map));
    EXPECT_EQ(map.GetCount(), 0u);
    // Key 3 was present before the clear, so a true result shows that it is really gone and that
    // the emptied map takes entries again.
    EXPECT_TRUE(map.Insert(3, 3));
}

} // namespace
} // namespace Kelvane::Engine
