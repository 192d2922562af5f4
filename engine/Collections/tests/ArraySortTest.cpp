// The in-place quicksort of the arrays.
#include "engine/Collections/Array.h"
#include "engine/Collections/ObjectArray.h"
#include "engine/Collections/tests/Tracked.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Kelvane::Engine {
namespace {

struct Keyed {
    int key;
    int tag; // the original position, to see where equal keys went
    bool operator==(const Keyed&) const = default;
};

// Kept at file level because ByKey is a plain function with no state of its own. It has to be set
// to 0 before each sort that is measured.
int g_comparisons = 0;

// Negative when the first key belongs in front, zero for equal keys. The keys used here lie
// between -50 and 999, so the subtraction cannot overflow.
int32_t ByKey(const Keyed* _a, const Keyed* _b)
{
    ++g_comparisons;
    return _a->key - _b->key;
}

std::vector<int> Ascending(int _n)
{
    std::vector<int> keys;
    for (int i = 0; i < _n; ++i)
        keys.push_back(i);
    return keys;
}

TEST(ArraySort, TableOfInputs)
{
    std::vector<int> descending = Ascending(1000);
    std::reverse(descending.begin(), descending.end());
    std::vector<int> mixed;
    // The remainders repeat every 101 positions, so the 997 keys hold only 101 different values
    // from -50 to 50, each occurring several times and out of order.
    for (int i = 0; i < 997; ++i)
        mixed.push_back((i * 7919) % 101 - 50);
    const std::vector<std::vector<int>> cases = {
        {},
        {4},
        {3, 1, 2},
        {2, 1},
        {1, 2},
        {5, 5, 5, 5},
        {2, 1, 2, 3, 1, 2},
        Ascending(1000),
        descending,
        std::vector<int>(300, 7),
        mixed,
    };
    for (const std::vector<int>& keys : cases) {
        Array<Keyed> array;
        for (size_t i = 0; i < keys.size(); ++i)
            array.Add({keys[i], int(i)});
        g_comparisons = 0;
        array.Sort(ByKey);
        std::vector<int> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> result;
        // Together with the comparison of the keys this proves a permutation: no tag may occur
        // twice, and the equal lengths then leave none missing.
        std::vector<bool> seen(keys.size());
        for (const Keyed& element : array) {
            result.push_back(element.key);
            ASSERT_FALSE(seen[size_t(element.tag)]) << "an element was duplicated";
            seen[size_t(element.tag)] = true;
        }
        EXPECT_EQ(result, sorted) << keys.size() << " keys";
        // Nothing is compared when there are no two elements to put in order.
        if (keys.size() < 2) {
            EXPECT_EQ(g_comparisons, 0);
        }
    }
}

// Each scan step calls the comparison before it tests the bound, so a scan that meets the
// other end makes one call more than it needs: [1, 2] takes three calls, and a pass over an
// ascending range of n elements n + 1. Where equal keys end follows from the same steps.
TEST(ArraySort, ComparisonCountsIncludeTheCallAtTheMeetingPoint)
{
    std::vector<int> descending = Ascending(1000);
    std::reverse(descending.begin(), descending.end());
    std::vector<int> mixed;
    for (int i = 0; i < 997; ++i)
        mixed.push_back((i * 7919) % 101 - 50);
    const struct {
        std::vector<int> keys;
        int comparisons;
        std::vector<int> firstTags; // original positions of the first sorted elements
    } cases[] = {
        {{2, 1}, 2, {1, 0}},
        {{1, 2}, 3, {0, 1}},
        {{3, 1, 2}, 5, {1, 2, 0}},
        {{5, 5, 5, 5}, 12, {0, 1, 2, 3}},
        {{2, 1, 2, 3, 1, 2}, 14, {4, 1, 2, 0, 5, 3}},
        {Ascending(1000), 501498, {0, 1, 2}},
        {descending, 500998, {999, 998, 997}},
        {mixed, 15577, {0, 909, 303, 101, 202, 707, 606, 404, 505, 808, 69, 675}},
    };
    for (const auto& c : cases) {
        Array<Keyed> array;
        for (size_t i = 0; i < c.keys.size(); ++i)
            array.Add({c.keys[i], int(i)});
        g_comparisons = 0;
        array.Sort(ByKey);
        EXPECT_EQ(g_comparisons, c.comparisons) << c.keys.size() << " keys";
        std::vector<int> tags;
        // Only as many places are compared as the case lists, so long inputs can give just their
        // first few tags.
        for (size_t i = 0; i < c.firstTags.size(); ++i)
            tags.push_back(array[uint32_t(i)].tag);
        EXPECT_EQ(tags, c.firstTags) << c.keys.size() << " keys";
    }
}

TEST(ArraySort, ObjectArrayElementsStayLive)
{
    Testing::Tracked::Reset();
    {
        ObjectArray<Testing::Tracked> array;
        for (int value : {4, 2, 9, 2, 0, 7})
            array.Add(Testing::Tracked(value));
        // A lambda without captures serves as the comparison. The value 2 occurs twice, so equal
        // elements pass through the swaps as well.
        array.Sort([](const Testing::Tracked* _a, const Testing::Tracked* _b) { return _a->value - _b->value; });
        std::vector<int> values;
        for (const Testing::Tracked& element : array)
            values.push_back(element.value);
        EXPECT_EQ(values, (std::vector<int>{0, 2, 2, 4, 7, 9}));
    }
    Testing::Tracked::Reset();
}

} // namespace
} // namespace Kelvane::Engine
