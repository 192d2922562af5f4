// The map's tree and keyed operations: balance, order, copying and ownership.
#include "engine/Collections/Map.h"
#include "engine/Collections/tests/MapInvariants.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Engine {
namespace {

using MapTesting::Height;
using MapTesting::IsWellFormed;
using MapTesting::WalkValues;

using IntMap = Map<int, int>;

// Keys and values in key order, read through the header and Successor.
template <typename K, typename V>
std::vector<std::pair<K, V>> Entries(const Map<K, V>& _map)
{
    std::vector<std::pair<K, V>> entries;
    // The header's left link is the smallest entry and Successor of the largest is the nil header.
    // In an empty map the left link is the header itself, so nothing is added.
    for (const auto* node = _map.GetHeader()->m_pLeft; !node->m_bNil; node = Map<K, V>::Successor(node))
        entries.emplace_back(node->m_Key, node->m_Value);
    return entries;
}

// Gives the reference map the same vector type, with the const dropped from the keys, so the two
// results compare with one EXPECT_EQ.
template <typename K, typename V>
std::vector<std::pair<K, V>> Entries(const std::map<K, V>& _map)
{
    return {_map.begin(), _map.end()};
}

TEST(MapTree, NewMapIsEmpty)
{
    IntMap map;
    EXPECT_TRUE(IsWellFormed(map));
    EXPECT_EQ(map.GetCount(), 0u);
    EXPECT_FALSE(map.ContainsKey(0));
    EXPECT_EQ(map.FindNode(0), nullptr);
    // 7 is a marker: a failed lookup must leave the output argument untouched.
    int out = 7;
    EXPECT_FALSE(map.TryGetValue(0, out));
    EXPECT_EQ(out, 7);
    // Removing an absent key is allowed, even with no root to start from.
    map.RemoveKey(0);
    EXPECT_TRUE(IsWellFormed(map));
}

TEST(MapTree, FirstEntryIsABlackRootUnderTheHeader)
{
    IntMap map;
    EXPECT_TRUE(map.Insert(4, 40));
    const auto* header = map.GetHeader();
    const auto* root = header->m_pParent;
    EXPECT_EQ(header->m_pLeft, root);
    EXPECT_EQ(header->m_pRight, root);
    EXPECT_EQ(root->m_pParent, header);
    // Missing children link to the header and not to null.
    EXPECT_EQ(root->m_pLeft, header);
    EXPECT_EQ(root->m_pRight, header);
    EXPECT_EQ(root->m_Colour, IntMap::Black);
    EXPECT_EQ(map.GetCount(), 1u);
}

TEST(MapTree, PresentKeyKeepsItsValue)
{
    IntMap map;
    for (int key : {5, 3, 8, 1, 4})
        ASSERT_TRUE(map.Insert(key, key * 10));
    // The -1 would show up in the lookup below if a refused Insert still overwrote the value; key
    // 4 must keep 40.
    for (int key : {5, 3, 8, 1, 4})
        EXPECT_FALSE(map.Insert(key, -1));
    EXPECT_EQ(map.GetCount(), 5u);
    int out = 0;
    EXPECT_TRUE(map.TryGetValue(4, out));
    EXPECT_EQ(out, 40);
}

TEST(MapTree, AscendingInsertionStaysBalanced)
{
    IntMap map;
    const int n = 1000;
    for (int key = 1; key <= n; ++key) {
        map.Insert(key, key);
        ASSERT_TRUE(IsWellFormed(map)) << "after inserting " << key;
        // A red-black tree of n entries is at most 2 * log2(n + 1) high, and n equals key here.
        // Ascending keys in an unbalanced tree would form a chain: at key 7 its height of 7 would
        // already exceed the limit of 6. The inner parentheses keep the template comma from
        // splitting the macro's arguments.
        ASSERT_LE((Height<int, int>(map.GetHeader()->m_pParent)), 2 * std::log2(key + 1));
    }
    std::vector<int> expected;
    for (int key = 1; key <= n; ++key)
        expected.push_back(key);
    EXPECT_EQ(WalkValues(map), expected);
}

TEST(MapTree, FindNodeIsTheLowerBound)
{
    IntMap map;
    for (int key : {10, 20, 30})
        map.Insert(key, key);
    struct Case {
        int key;
        // FindNode gives the first entry whose key is not less than the one asked for, so 11 finds
        // 20 and 31 finds nothing. No entry has key 0, which leaves it free to mean null.
        int found; // 0: null
    };
    for (const Case& c : {Case{5, 10}, Case{10, 10}, Case{11, 20}, Case{30, 30}, Case{31, 0}}) {
        const auto* node = map.FindNode(c.key);
        EXPECT_EQ(node ? node->m_Key : 0, c.found) << "key " << c.key;
    }
    // FindNode would return 20 for this key; ContainsKey must also check that the found key is
    // equal.
    EXPECT_FALSE(map.ContainsKey(15));
}

TEST(MapTree, RemovingTheEndsMovesTheHeaderLinks)
{
    IntMap map;
    for (int key : {2, 1, 3, 4})
        map.Insert(key, key);
    // Removing an end entry must move the matching header link to its neighbour: 1 gives way to 2
    // on the left, and later 4 to 3 on the right.
    map.RemoveKey(1);
    EXPECT_EQ(map.GetHeader()->m_pLeft->m_Key, 2);
    map.RemoveKey(4);
    EXPECT_EQ(map.GetHeader()->m_pRight->m_Key, 3);
    map.RemoveKey(2);
    map.RemoveKey(3);
    EXPECT_TRUE(IsWellFormed(map));
    // With the last entry gone the header is its own parent again, as in a new map.
    EXPECT_EQ(map.GetHeader()->m_pParent, map.GetHeader());
}

TEST(MapTree, InsertRemoveInsertKeepsTheRootBlack)
{
    IntMap map;
    map.Insert(1, 1);
    map.Insert(2, 2);
    // With two entries the child is red, or the black heights would differ. Once the root goes, 2
    // takes its place and has to turn black before 3 is hung below it.
    map.RemoveKey(1);
    map.Insert(3, 3);
    EXPECT_TRUE(IsWellFormed(map));
    EXPECT_EQ(map.GetHeader()->m_Colour, IntMap::Black);
}

// Random operations against std::map, with the invariants checked after every step.
TEST(MapTree, RandomOperationsAgreeWithStdMap)
{
    // A fixed seed replays the same sequence on each run, so a failing step can be reproduced. The
    // narrow key range makes duplicate inserts and removals of present keys frequent.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> keys(0, 299);
    std::uniform_int_distribution<int> operations(0, 99);
    IntMap map;
    std::map<int, int> reference;
    for (int step = 0; step < 10000; ++step) {
        const int key = keys(random);
        const int operation = operations(random);
        // Out of 100 draws about 45 insert, 30 remove, 15 look up, 9 copy and 1 clears the map, so
        // the tree has time to grow between clears.
        if (operation < 45) {
            const int value = int(random());
            // emplace also leaves a present key's value alone, so both the results and the stored
            // values must agree.
            EXPECT_EQ(map.Insert(key, value), reference.emplace(key, value).second);
        } else if (operation < 75) {
            map.RemoveKey(key);
            reference.erase(key);
        } else if (operation < 90) {
            const auto found = reference.find(key);
            int value = -1;
            EXPECT_EQ(map.TryGetValue(key, value), found != reference.end());
            EXPECT_EQ(value, found != reference.end() ? found->second : -1);
            // Null corresponds to end() of the reference; -1 lies outside the key range and stands
            // for both.
            const auto* node = map.FindNode(key);
            const auto bound = reference.lower_bound(key);
            EXPECT_EQ(node ? node->m_Key : -1, bound != reference.end() ? bound->first : -1);
        } else if (operation < 99) {
            // The copy is changed and then assigned back, which exercises the copy constructor,
            // edits on a copied tree and assignment over a filled map. The reference gets the same
            // two edits. For key 299 the removal asks for 300, which is never present.
            IntMap copy(map);
            ASSERT_TRUE(IsWellFormed(copy));
            EXPECT_EQ(Entries(copy), Entries(map));
            copy.Insert(key, 0);
            copy.RemoveKey(key + 1);
            map = copy;
            reference.emplace(key, 0);
            reference.erase(key + 1);
        } else {
            map.Clear();
            reference.clear();
        }
        // ASSERT ends the test at the first bad step, before later operations run on a damaged
        // tree.
        ASSERT_TRUE(IsWellFormed(map)) << "step " << step;
        ASSERT_EQ(Entries(map), Entries(reference)) << "step " << step;
    }
}

TEST(MapTree, CopyHasTheSameShapeAndIsIndependent)
{
    IntMap map;
    // 7 and 50 share no factor, so this yields each key from 0 to 49 once in scattered order: 0,
    // 7, and so on to 49, then 6.
    for (int key = 0; key < 50; ++key)
        map.Insert(key * 7 % 50, key);
    IntMap copy(map);
    // Two stacks walk both trees in step. Comparing entries in key order would not notice a copy
    // that had been rebalanced into another shape.
    std::vector<const IntMap::Node*> a{map.GetHeader()->m_pParent}, b{copy.GetHeader()->m_pParent};
    while (!a.empty()) {
        const auto* x = a.back();
        const auto* y = b.back();
        a.pop_back();
        b.pop_back();
        // Has to be an ASSERT: if only one side were nil, the stacks would go out of step.
        ASSERT_EQ(x->m_bNil, y->m_bNil);
        if (x->m_bNil)
            continue;
        // Equal content in distinct nodes shows that the copy has its own tree.
        EXPECT_NE(x, y);
        EXPECT_EQ(x->m_Key, y->m_Key);
        EXPECT_EQ(x->m_Value, y->m_Value);
        EXPECT_EQ(x->m_Colour, y->m_Colour);
        a.insert(a.end(), {x->m_pLeft, x->m_pRight});
        b.insert(b.end(), {y->m_pLeft, y->m_pRight});
    }
    // Each map is changed once and the other is asked about that change.
    copy.RemoveKey(3);
    map.Insert(100, 1);
    EXPECT_TRUE(map.ContainsKey(3));
    EXPECT_FALSE(copy.ContainsKey(100));

    IntMap empty;
    IntMap emptyCopy(empty);
    EXPECT_TRUE(IsWellFormed(emptyCopy));
    // Assigning an empty map over a filled one must also reset the root and end links to the
    // header.
    map = emptyCopy;
    EXPECT_TRUE(IsWellFormed(map));
}

TEST(MapKeyOrder, FollowsTheKeyTypesComparison)
{
    Map<int, int> signedKeys;
    signedKeys.Insert(0, 0);
    signedKeys.Insert(-1, 1);
    EXPECT_EQ(signedKeys.GetHeader()->m_pLeft->m_Key, -1);

    Map<unsigned int, int> unsignedKeys;
    // As a signed int this bit pattern would be -1 and sort first; as unsigned it must be the
    // largest.
    unsignedKeys.Insert(4294967295u, 0);
    unsignedKeys.Insert(0, 1);
    EXPECT_EQ(unsignedKeys.GetHeader()->m_pRight->m_Key, 4294967295u);

    Map<unsigned long, int> wideKeys;
    // This key catches a comparison that is signed or cut to 32 bits: the value would read as
    // negative or as 0, and either sorts below 1.
    wideKeys.Insert(uint64_t(1) << 63, 0);
    wideKeys.Insert(1, 1);
    EXPECT_EQ(wideKeys.GetHeader()->m_pRight->m_Key, uint64_t(1) << 63);

    // The standard string compares its bytes as unsigned.
    Map<std::string, unsigned int> textKeys;
    for (const char* key : {"b", "\xc3\xa9", "a", "ab", "abc"})
        textKeys.Insert(key, 0);
    std::vector<std::string> order;
    for (const auto& [key, value] : Entries(textKeys))
        order.push_back(key);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "ab", "abc", "b", "\xc3\xa9"}));
}

// Signed bytes: those from 0x80 up sort before ASCII, and before the end of a shorter text.
TEST(MapKeyOrder, StringKeysCompareTheirBytesAsSigned)
{
    Map<String, int> map;
    // As a signed byte 0xc3 is -61. In the third place it is compared with the terminating 0 of
    // "ab", so "ab\xc3" comes before "ab", while 'c' (99) puts "abc" after it.
    for (const char* key : {"a", "B", "abc", "ab", "ab\xc3", "\xc3\xa9t\xc3\xa9", "A"})
        map.Insert(key, 0);
    std::vector<std::string> order;
    for (const auto& [key, value] : Entries(map))
        order.push_back(key.CStr());
    EXPECT_EQ(order, (std::vector<std::string>{"\xc3\xa9t\xc3\xa9", "A", "B", "a", "ab\xc3", "ab", "abc"}));
    EXPECT_TRUE(IsWellFormed(map));
}

TEST(MapStringKeys, LookupsNeedTheSameTextAndRemovalFreesKeysAndValues)
{
    const char* longText = "a key long enough to need its own heap block, not the inline buffer";
    Map<String, String> map;
    // The first letters alone decide the order. Inserted this way they fill three levels, with m
    // at the root and two children under each of f and t.
    for (const char* key : {"m", "f", "t", "c", "h", "q", "w"})
        map.Insert(String(key) + longText, String(longText) + key);
    EXPECT_TRUE(map.ContainsKey(String("h") + longText));
    // The lower bound of "g" is the long key starting with h, so a lookup that skipped the
    // equality check would report it as present.
    EXPECT_FALSE(map.ContainsKey("g"));
    String value;
    EXPECT_TRUE(map.TryGetValue(String("q") + longText, value));
    EXPECT_EQ(value, String(longText) + "q");
    // The root has two children; the leak checker sees any key or value left behind.
    map.RemoveKey(map.GetHeader()->m_pParent->m_Key);
    // A second removal, now of an entry other than the old root, brings the count from seven to
    // five.
    map.RemoveKey(String("c") + longText);
    EXPECT_TRUE(IsWellFormed(map));
    EXPECT_EQ(map.GetCount(), 5u);
    // The copy must hold its own keys and values, since the original is cleared before the copy is
    // read.
    Map<String, String> copy(map);
    map.Clear();
    EXPECT_EQ(copy.GetCount(), 5u);
    EXPECT_TRUE(copy.ContainsKey(String("w") + longText));
}

TEST(MapNavigation, SuccessorAndPredecessorStopAtTheHeader)
{
    IntMap map;
    for (int key : {1, 2, 3})
        map.Insert(key, key);
    const auto* header = map.GetHeader();
    // The header is the position past the largest entry: Successor arrives there, and Predecessor
    // steps from it back to the largest. Stepping down from the smallest ends at the header too.
    EXPECT_EQ(IntMap::Successor(header->m_pRight), header);
    EXPECT_EQ(IntMap::Predecessor(header), header->m_pRight);
    EXPECT_EQ(IntMap::Predecessor(header->m_pRight)->m_Key, 2);
    EXPECT_EQ(IntMap::Predecessor(header->m_pLeft), header);
    // There is no step forward from the header. EXPECT_DEATH runs the call in a child process, and
    // the pattern accepts any line number in the message.
    EXPECT_DEATH(IntMap::Successor(header), "ASSERT: Engine/Collections/Map:[0-9]+");
    IntMap empty;
    // Predecessor accepts the header of a filled map, but in an empty one there is no largest
    // entry to return.
    EXPECT_DEATH(IntMap::Predecessor(empty.GetHeader()), "ASSERT: Engine/Collections/Map:[0-9]+");
}

struct Owned : Object {
    explicit Owned(int& _deaths) : m_deaths(_deaths) {}
    ~Owned() override { ++m_deaths; }
    // Refers to a counter in the test, which must outlive the object because the destructor writes
    // to it.
    int& m_deaths;
};

TEST(MapOwnership, DeleteAllDeletesEachObjectOnceAndSkipsNull)
{
    int deaths = 0;
    Map<unsigned int, Owned*> map;
    map.Insert(1, new Owned(deaths));
    map.Insert(2, nullptr);
    map.Insert(3, new Owned(deaths));
    // Deletes the pointed-to objects and also empties the map, so no dangling pointer stays behind
    // as a value.
    map.DeleteAll();
    EXPECT_EQ(deaths, 2);
    EXPECT_TRUE(IsWellFormed(map));
    EXPECT_EQ(map.GetCount(), 0u);
}

TEST(MapOwnership, ClearAndRemoveLeavePointedObjectsAlive)
{
    int deaths = 0;
    // This object is on the stack and sits in two entries, so the map must not delete it on
    // removal, on Clear or in its destructor.
    Owned object(deaths);
    Map<unsigned int, Owned*> map;
    map.Insert(1, &object);
    map.Insert(2, &object);
    map.RemoveKey(1);
    map.Clear();
    EXPECT_EQ(deaths, 0);
    // True shows that Clear really dropped key 1 and that the map can be used again.
    EXPECT_TRUE(map.Insert(1, &object));
}

TEST(MapOwnership, SharedPtrValuesHoldOneReferencePerEntry)
{
    int deaths = 0;
    SharedPtr<Owned> held(new Owned(deaths));
    {
        Map<int, SharedPtr<Owned>> map;
        map.Insert(1, held);
        map.Insert(2, held);
        // One reference is held by the test and one by each of the two entries.
        EXPECT_EQ(held->GetRefCount(), 3);
        {
            Map<int, SharedPtr<Owned>> copy(map);
            // The copy adds one reference for each of its entries, 3 + 2, and gives them back at
            // the end of its scope.
            EXPECT_EQ(held->GetRefCount(), 5);
        }
        map.RemoveKey(1);
        EXPECT_EQ(held->GetRefCount(), 2);
        // Left in the map on purpose: the count of 1 after the scope shows that the map's
        // destructor releases what remains.
        map.Insert(3, held);
    }
    EXPECT_EQ(held->GetRefCount(), 1);
    // Drops the last reference, so the object is deleted here and not earlier.
    held = SharedPtr<Owned>();
    EXPECT_EQ(deaths, 1);
}

} // namespace
} // namespace Kelvane::Engine
