// Search by element equality, array equality and the set operations on arrays.
#include "engine/Collections/Array.h"
#include "engine/Collections/tests/ArrayHelpers.h"
#include "engine/Core/Colour.h"
#include "engine/Core/StraightLine.h"
#include "engine/Core/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Kelvane::Engine {

namespace Testing {

// Counts every comparison through its operator==.
struct Counted {
    // Shared by all objects, since the array compares its own copies of the elements. It runs on
    // from test to test, so each measurement has to set it to 0 first.
    static inline int s_comparisons = 0;
    int value;
    bool operator==(const Counted& _other) const
    {
        ++s_comparisons;
        return value == _other.value;
    }
};

// A record with only an inequality: the arrays use its negation.
struct OnlyUnequal {
    int value;
    bool operator!=(const OnlyUnequal& _other) const { return value != _other.value; }
};

// A record that is never equal to anything, even a copy of itself.
struct NeverEqual {
    int value;
};

// A record whose comparison is a programming error.
struct Uncomparable {
    int value;
};

} // namespace Testing

// Replaces the equality the arrays use for this type, which has no comparison operator of its own.
// A specialization has to be declared before the first use that would instantiate the general
// template for the type.
template <>
struct ElementEquality<Testing::NeverEqual> {
    static bool Equal(const Testing::NeverEqual&, const Testing::NeverEqual&) { return false; }
};

template <>
struct ElementEquality<Testing::Uncomparable> {
    static bool Equal(const Testing::Uncomparable&, const Testing::Uncomparable&)
    {
        // The function returns bool but has no return statement, so this call must not come back.
        // The text and the number appear joined by a colon in the message that the death test
        // below matches.
        AssertFailed("Engine/Test/Uncomparable", 7);
    }
};

namespace {

using Testing::Counted;
using Testing::Fill;
using Testing::Items;
using IntVector = std::vector<int>;

Array<int> MakeInts(std::initializer_list<int> _values)
{
    Array<int> array;
    Fill(array, _values);
    return array;
}

TEST(ArraySearch, ContainsStopsAtFirstMatch)
{
    Array<Counted> array;
    Fill(array, {Counted{1}, Counted{2}, Counted{1}});
    Counted::s_comparisons = 0;
    // The match at position 0 ends the scan after one comparison, although an equal element
    // follows at position 2. A miss has to look at all three.
    EXPECT_TRUE(array.Contains(Counted{1}));
    EXPECT_EQ(Counted::s_comparisons, 1);
    Counted::s_comparisons = 0;
    EXPECT_FALSE(array.Contains(Counted{3}));
    EXPECT_EQ(Counted::s_comparisons, 3);

    Array<Counted> empty;
    Counted::s_comparisons = 0;
    // With no elements, the three searches give their "not found" results without a single
    // comparison.
    EXPECT_FALSE(empty.Contains(Counted{1}));
    EXPECT_EQ(empty.IndexOf(Counted{1}), -1);
    EXPECT_FALSE(empty.Remove(Counted{1}));
    EXPECT_EQ(Counted::s_comparisons, 0);
}

TEST(ArraySearch, IndexOfGivesFirstPosition)
{
    EXPECT_EQ(MakeInts({2, 1, 1}).IndexOf(1), 1);
    EXPECT_EQ(MakeInts({2, 3}).IndexOf(1), -1);
}

// The scan takes several elements a step: every count and every place of the first match
// (a second match right behind it), each found after comparing exactly the elements before it.
TEST(ArraySearch, IndexOfComparesInOrderUpToTheFirstMatchForEveryCount)
{
    for (int count = 0; count <= 10; ++count) {
        // A match equal to count stands for "not present": no position below count then receives
        // the value 7.
        for (int match = 0; match <= count; ++match) {
            Array<Testing::Counted> array;
            for (int i = 0; i < count; ++i)
                array.Add(Testing::Counted{i == match || i == match + 1 ? 7 : i + 10});
            Testing::Counted::s_comparisons = 0;
            const int32_t expected = match < count ? match : -1;
            EXPECT_EQ(array.IndexOf(Testing::Counted{7}), expected) << count << " elements";
            // A miss costs one comparison for each element. More calls than match + 1 would mean
            // that elements behind the match were compared too.
            EXPECT_EQ(Testing::Counted::s_comparisons, match < count ? match + 1 : count) << count << " elements";
        }
    }
}

TEST(ArraySearch, RemoveTakesFirstEqualFromTheFront)
{
    Array<int> array = MakeInts({1, 2, 1, 3});
    // Only the first 1 goes and the others keep their order. The second call takes the remaining
    // 1, and the third finds none and leaves the array as it is.
    EXPECT_TRUE(array.Remove(1));
    EXPECT_EQ(Items(array), (IntVector{2, 1, 3}));
    EXPECT_TRUE(array.Remove(1));
    EXPECT_EQ(Items(array), (IntVector{2, 3}));
    EXPECT_FALSE(array.Remove(1));
    EXPECT_EQ(Items(array), (IntVector{2, 3}));

    Array<int> xyx = MakeInts({7, 8, 7});
    // The argument is the third element, but equality decides, not position: the equal 7 at the
    // front is removed and {8, 7} remains.
    EXPECT_TRUE(xyx.Remove(xyx[2]));
    EXPECT_EQ(Items(xyx), (IntVector{8, 7}));
}

TEST(ArraySearch, FloatsCompareAsIeeeNumbers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Array<float> array;
    Fill(array, {1.0f, nan, -0.0f});
    // A NaN is unequal to everything, itself included, so the stored one can be neither found nor
    // removed by value.
    EXPECT_FALSE(array.Contains(nan));
    EXPECT_FALSE(array.Remove(nan));
    EXPECT_EQ(array.RemoveEvery(nan), 0u);
    EXPECT_TRUE(array.Contains(0.0f));
    // Negative zero equals positive zero, so this removes the -0.0f. The 1.0f and the NaN remain,
    // which gives the count of 2. Comparing the bytes would get both this and the NaN case wrong.
    EXPECT_EQ(array.RemoveEvery(0.0f), 1u);
    EXPECT_EQ(array.GetCount(), 2u);
}

TEST(ArraySearch, PointersCompareByAddress)
{
    // Both integers hold 5, so a comparison of the pointed-to values would wrongly find b.
    int a = 5, b = 5;
    Array<int*> array;
    array.Add(&a);
    EXPECT_TRUE(array.Contains(&a));
    EXPECT_FALSE(array.Contains(&b));
}

TEST(ArraySearch, ElementTypesSupplyTheirEquality)
{
    Array<Testing::OnlyUnequal> unequal;
    unequal.Add({4});
    // The type has no operator==, so a match is found where operator!= gives false.
    EXPECT_TRUE(unequal.Contains({4}));
    EXPECT_FALSE(unequal.Contains({5}));

    Array<Testing::NeverEqual> never;
    never.Add({4});
    // A copy has the same value as the stored element, yet the specialized equality decides, so no
    // search or removal by value can reach it.
    Testing::NeverEqual copy = never[0];
    EXPECT_FALSE(never.Contains(copy));
    EXPECT_FALSE(never.Remove(copy));
    EXPECT_EQ(never.RemoveEvery(copy), 0u);
    EXPECT_EQ(never.GetCount(), 1u);
}

TEST(ArraySearch, EngineValueTypesUseTheirOwnEquality)
{
    Array<Vec2> points;
    points.Add(Vec2());
    points.Add(Vec2(0.0f, 1.0f));
    EXPECT_FALSE(points.Contains(Vec2())); // the unset marker is a NaN
    // The components compare as floats, so -0.0f matches the stored 0.0f.
    EXPECT_TRUE(points.Contains(Vec2(-0.0f, 1.0f)));

    Array<StraightLine> lines;
    lines.Add(StraightLine(Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f)));
    EXPECT_TRUE(lines.Contains(StraightLine(Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f))));
    // The two lines share their first point and differ only in one coordinate of the second, so
    // both ends must take part in the comparison.
    EXPECT_FALSE(lines.Contains(StraightLine(Vec2(0.0f, 0.0f), Vec2(1.0f, 2.0f))));

    Array<Colour> colours;
    colours.Add(Colour(uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(4)));
    EXPECT_TRUE(colours.Contains(Colour(uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(4))));
    // Only the last component differs, so all four have to be compared.
    EXPECT_FALSE(colours.Contains(Colour(uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(5))));
}

TEST(ArraySearch, UncomparableTypeStopsOnlyWhenCompared)
{
    Array<Testing::Uncomparable> array;
    // An empty array never reaches the element comparison, so searching it is allowed even for a
    // type whose comparison stops the program. With one element stored, the same call stops.
    EXPECT_FALSE(array.Contains({1}));
    EXPECT_EQ(array.RemoveEvery({1}), 0u);
    array.Add({1});
    // The statement runs in a child process, so the test itself goes on after the stop.
    EXPECT_DEATH(array.Contains({1}), "Engine/Test/Uncomparable:7");
}

TEST(ArrayEquality, SameElementsInSameOrder)
{
    EXPECT_EQ(Array<int>(), Array<int>());
    EXPECT_EQ(MakeInts({1, 2}), MakeInts({1, 2}));
    // Equality depends on order and length: the same elements swapped, or a mere beginning of the
    // longer array, do not count as equal.
    EXPECT_NE(MakeInts({1, 2}), MakeInts({2, 1}));
    EXPECT_NE(MakeInts({1, 2}), MakeInts({1, 2, 3}));
}

TEST(ArraySetOperations, DuplicatesAndOrder)
{
    struct Case {
        const char* name;
        IntVector values;
        IntVector argument;
        bool retain;
        IntVector expected;
        // Whether the array changed, not whether the argument was matched: retaining {2, 1} in {1,
        // 2, 2} keeps everything and gives false.
        bool result;
    };
    // Neighbouring duplicates matter because a removal slides the next element into the freed
    // place, where a careless walk would skip it. Repeats in the argument have no further effect:
    // {3, 3, 2} taken from {3, 1, 3, 2} leaves {1}. Retaining with an empty argument removes every
    // element.
    const Case cases[] = {
        {"remove from leading duplicates", {1, 1, 2}, {1}, false, {2}, true},
        {"remove every element", {1, 1}, {1}, false, {}, true},
        {"remove interleaved duplicates", {1, 2, 1, 3}, {1}, false, {2, 3}, true},
        {"remove nothing", {1, 2, 3}, {4}, false, {1, 2, 3}, false},
        {"remove one", {1, 2, 3}, {2}, false, {1, 3}, true},
        {"remove from empty", {}, {1}, false, {}, false},
        {"argument with duplicates", {3, 1, 3, 2}, {3, 3, 2}, false, {1}, true},
        {"retain one of duplicates", {1, 2, 1}, {2}, true, {2}, true},
        {"retain everything", {1, 2, 2}, {2, 1}, true, {1, 2, 2}, false},
        {"retain on empty", {}, {1}, true, {}, false},
        {"retain nothing", {1, 2, 1}, {}, true, {}, true},
        {"retain keeps duplicates", {2, 5, 2, 1, 2}, {2}, true, {2, 2, 2}, true},
    };
    for (const Case& c : cases) {
        Array<int> values;
        for (int v : c.values)
            values.Add(v);
        Array<int> argument;
        for (int v : c.argument)
            argument.Add(v);
        bool result = c.retain ? values.RetainAll(argument) : values.RemoveAll(argument);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(Items(values), c.expected) << c.name;
    }
}

TEST(ArraySetOperations, ContainsAll)
{
    Array<int> values = MakeInts({1, 2, 3});
    // How often a value occurs does not matter: the single 1 in the array answers for both 1s of
    // the argument. An empty argument is contained in any array.
    EXPECT_TRUE(values.ContainsAll(MakeInts({3, 1, 1})));
    EXPECT_FALSE(values.ContainsAll(MakeInts({1, 4})));
    EXPECT_TRUE(values.ContainsAll(Array<int>()));
}

} // namespace
} // namespace Kelvane::Engine
