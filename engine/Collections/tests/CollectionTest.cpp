// The defaults of the collection interface, exercised through a minimal
// vector-backed collection so that they are tested apart from the arrays.
#include "engine/Collections/Collection.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Engine {
namespace {

// Each change to the vector also has to update the inherited m_count, because GetCount is not
// overridden here. The constructor fills the vector directly, so m_adds counts only later calls of
// Add, and m_nexts counts the steps of walks over this object.
class VectorCollection : public Collection<int> {
public:
    VectorCollection(std::initializer_list<int> _values) : m_values(_values) { m_count = uint32_t(m_values.size()); }

    bool Add(const int& _value) override
    {
        m_values.push_back(_value);
        m_count = uint32_t(m_values.size());
        ++m_adds;
        return true;
    }
    int& Next(Iterator& _it) override
    {
        // Advancing before reading makes the first step from -1 yield element 0. There is no
        // bounds check: the caller must have tested the index against the count.
        ++_it.m_index;
        ++m_nexts;
        return m_values[size_t(_it.m_index)];
    }
    void Clear() override
    {
        m_values.clear();
        m_count = 0;
    }
    Iterator GetIterator() override { return {this, -1, int32_t(GetCount()), nullptr}; }
    // An iterator holds a pointer to a collection that is not const, so the const version has to
    // cast constness away. A walk over a const collection can therefore write to it.
    Iterator GetIterator() const override { return {const_cast<VectorCollection*>(this), -1, int32_t(GetCount()), nullptr}; }
    bool Remove(const int& _value) override
    {
        for (size_t i = 0; i < m_values.size(); ++i) {
            if (m_values[i] == _value) {
                // Only the first equal element goes, and the return right after it matters,
                // because the erase has moved the later elements down by one.
                m_values.erase(m_values.begin() + ptrdiff_t(i));
                m_count = uint32_t(m_values.size());
                return true;
            }
        }
        return false;
    }

    std::vector<int> m_values;
    int m_adds = 0;
    mutable int m_nexts = 0;
};

TEST(CollectionWalk, EmptyCollectionCallsNextNever)
{
    VectorCollection empty{};
    Collection<int>::Iterator it = empty.GetIterator();
    int steps = 0;
    // With a count of 0 the condition reads -1 < -1, so Next is not called and the index keeps its
    // starting value.
    while (it.m_index < it.m_count - 1) {
        it.m_collection->Next(it);
        ++steps;
    }
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(it.m_index, -1);
}

TEST(CollectionAddAll, EmptyArgumentReturnsFalseAndAddsNothing)
{
    VectorCollection into{1, 2};
    VectorCollection empty{};
    EXPECT_FALSE(into.AddAll(empty));
    EXPECT_EQ(into.m_values, (std::vector<int>{1, 2}));
}

TEST(CollectionAddAll, AppendsInWalkOrderThroughAdd)
{
    VectorCollection into{1};
    VectorCollection from{4, 5, 6};
    EXPECT_TRUE(into.AddAll(from));
    EXPECT_EQ(into.m_values, (std::vector<int>{1, 4, 5, 6}));
    // Each of the three elements has to arrive through the virtual Add; the initial 1 is not
    // counted.
    EXPECT_EQ(into.m_adds, 3);
    EXPECT_EQ(into.GetCount(), 4u);
}

TEST(CollectionContainsAll, EmptyArgumentIsTrue)
{
    VectorCollection values{1};
    VectorCollection empty{};
    // Nothing is asked for, so nothing can be missing, whatever the collection holds.
    EXPECT_TRUE(values.ContainsAll(empty));
}

TEST(CollectionContainsAll, StopsAtFirstMissingElement)
{
    VectorCollection values{1, 2};
    VectorCollection asked{1, 9, 2, 2};
    EXPECT_FALSE(values.ContainsAll(asked));
    EXPECT_EQ(asked.m_nexts, 2); // 1, then 9 is missing: 2 and 2 are never looked at
}

struct RemoveCase {
    std::initializer_list<int> values;
    std::initializer_list<int> argument;
    bool retain;
    std::vector<int> expected;
    // True when at least one element was removed; keeping or finding nothing to remove gives
    // false.
    bool result;
};

TEST(CollectionRemoveAll, TableOfCases)
{
    // Removing during a walk moves the next element into the freed place. In {1, 1, 2} the second
    // 1 slides to position 0 and must not be skipped; in {5, 1, 5, 2, 5} the unwanted elements
    // stand at the front, in the middle and at the end.
    const RemoveCase cases[] = {
        {{1, 1, 2}, {1}, false, {2}, true},
        {{1, 1}, {1}, false, {}, true},
        {{1, 2, 1, 3}, {1}, false, {2, 3}, true},
        {{1, 2, 3}, {9}, false, {1, 2, 3}, false},
        {{1, 2, 3}, {2}, false, {1, 3}, true},
        {{}, {1}, false, {}, false},
        {{1, 2, 1}, {2}, true, {2}, true},
        {{1, 2, 3}, {3, 2, 1}, true, {1, 2, 3}, false},
        {{}, {1}, true, {}, false},
        {{5, 1, 5, 2, 5}, {1, 2}, true, {1, 2}, true},
    };
    for (const RemoveCase& c : cases) {
        VectorCollection values(c.values);
        VectorCollection argument(c.argument);
        bool result = c.retain ? values.RetainAll(argument) : values.RemoveAll(argument);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(values.m_values, c.expected);
    }
}

TEST(CollectionGetCount, ZeroAfterClear)
{
    VectorCollection values{1, 2, 3};
    values.Clear();
    EXPECT_EQ(values.GetCount(), 0u);
}

} // namespace
} // namespace Kelvane::Engine
