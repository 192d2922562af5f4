// The arrays that share (one reference per slot) or own the objects they hold.
#include "engine/Collections/AutoArray.h"
#include "engine/Collections/SharedArray.h"
#include "engine/Collections/tests/Tracked.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Engine {
namespace {

using Testing::CountedObject;
using Testing::KeyedObject;

// An object kept alive by the test's own reference for the whole test.
struct Held {
    CountedObject* object = new CountedObject;
    // A new object starts with no references, so this brings the count to 1. The tests therefore
    // expect one more than the number of slots that hold it.
    Held() { object->Retain(); }
    ~Held() { DropReference(object); }
};

class SharedArrayTest : public ::testing::Test {
protected:
    // The deletion counters are static and would otherwise carry over from the test before.
    void SetUp() override { CountedObject::s_deleted = KeyedObject::s_deleted = 0; }
};

TEST_F(SharedArrayTest, HoldsOneReferencePerSlot)
{
    Held held;
    {
        SharedArray<CountedObject> array;
        array.Add(held.object);
        EXPECT_EQ(held.object->GetRefCount(), 2);
        // The same object may fill several slots, and each slot counts separately.
        array.Add(held.object);
        EXPECT_EQ(held.object->GetRefCount(), 3);
        array.RemoveAt(0);
        EXPECT_EQ(held.object->GetRefCount(), 2);
        EXPECT_TRUE(array.Contains(held.object));
        array.Clear();
        EXPECT_EQ(held.object->GetRefCount(), 1);
        array.Insert(0, held.object);
        EXPECT_EQ(held.object->GetRefCount(), 2);
    }
    // The array's destructor released its slot, and the test's own reference kept the object
    // alive.
    EXPECT_EQ(held.object->GetRefCount(), 1);
    EXPECT_EQ(CountedObject::s_deleted, 0);
}

TEST_F(SharedArrayTest, LastReleaseDeletes)
{
    struct Case {
        const char* name;
        void (*remove)(SharedArray<CountedObject>&);
        int deleted;
        uint32_t left;
    };
    // In each row deleted and left add up to 5, because the array holds the only reference to each
    // object.
    const Case cases[] = {
        {"Clear", [](SharedArray<CountedObject>& a) { a.Clear(); }, 5, 0},
        {"RemoveAt", [](SharedArray<CountedObject>& a) { a.RemoveAt(2); }, 1, 4},
        {"RemoveRange", [](SharedArray<CountedObject>& a) { a.RemoveRange(1, 2); }, 2, 3},
        {"RemoveAtSwap", [](SharedArray<CountedObject>& a) { a.RemoveAtSwap(1); }, 1, 4},
        {"Remove", [](SharedArray<CountedObject>& a) { a.Remove(a[3]); }, 1, 4},
    };
    for (const Case& c : cases) {
        // The counter is shared by all rows, so each one starts again from zero.
        CountedObject::s_deleted = 0;
        {
            SharedArray<CountedObject> array;
            for (int i = 0; i < 5; ++i)
                array.Add(new CountedObject(i));
            c.remove(array);
            EXPECT_EQ(CountedObject::s_deleted, c.deleted) << c.name;
            EXPECT_EQ(array.GetCount(), c.left) << c.name;
        }
        EXPECT_EQ(CountedObject::s_deleted, 5) << c.name << ": the destructor deletes the rest";
    }
}

TEST_F(SharedArrayTest, RemovalsKeepOrderAndReleaseOnlyWhatLeaves)
{
    std::vector<CountedObject*> objects;
    SharedArray<CountedObject> array;
    for (int i = 0; i < 5; ++i) {
        objects.push_back(new CountedObject(i));
        // The test's own reference keeps removed objects readable, so their counts can be checked
        // afterwards.
        objects.back()->Retain();
        array.Add(objects.back());
    }
    auto keys = [&] {
        std::vector<int> keys;
        for (CountedObject* object : array)
            keys.push_back(object->key);
        return keys;
    };
    // Takes out keys 1 and 2 and closes the gap in order. The swap removal that follows then moves
    // the last key, 4, into the place of 0.
    array.RemoveRange(1, 2);
    EXPECT_EQ(keys(), (std::vector<int>{0, 3, 4}));
    array.RemoveAtSwap(0);
    EXPECT_EQ(keys(), (std::vector<int>{4, 3}));
    // Objects 3 and 4 are still in the array and have two references; the others are down to the
    // test's one.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(objects[size_t(i)]->GetRefCount(), (i == 3 || i == 4) ? 2 : 1) << i;
    // The array lets go first, so that dropping the test's references afterwards deletes all five
    // objects.
    array.Clear();
    for (CountedObject* object : objects)
        DropReference(object);
    EXPECT_EQ(CountedObject::s_deleted, 5);
}

TEST_F(SharedArrayTest, AppendAndAddAllRetain)
{
    SharedArray<CountedObject> source;
    for (int i = 0; i < 3; ++i)
        source.Add(new CountedObject(i));
    SharedArray<CountedObject> target;
    target.Append(source);
    for (CountedObject* object : source)
        EXPECT_EQ(object->GetRefCount(), 2);
    target.AddAll(source);
    for (CountedObject* object : source)
        EXPECT_EQ(object->GetRefCount(), 3);
    // The target has six slots, two per object. Doubling it adds two references to each, from 3 to
    // 5, and the loop must not run on into the slots it appends.
    target.Append(target);
    EXPECT_EQ(target.GetCount(), 12u);
    for (CountedObject* object : source)
        EXPECT_EQ(object->GetRefCount(), 5);
}

TEST_F(SharedArrayTest, RemoveEveryComparesObjects)
{
    // By Equals (identity): the object held in two slots by the array and
    // referenced elsewhere is released twice and survives.
    Held held;
    SharedArray<CountedObject> array;
    array.Add(held.object);
    array.Add(new CountedObject);
    array.Add(held.object);
    EXPECT_EQ(array.RemoveEvery(held.object), 2u);
    // Two of the three references went with the slots; the one left belongs to the test.
    EXPECT_EQ(held.object->GetRefCount(), 1);
    EXPECT_EQ(array.GetCount(), 1u);

    // By the objects' own equality: other objects with the same key go too.
    SharedArray<KeyedObject> keyed;
    keyed.Add(new KeyedObject(1));
    keyed.Add(new KeyedObject(2));
    keyed.Add(new KeyedObject(1));
    // A stack object that no array holds. It matches by key, and its count of 0 at the end shows
    // that the call leaves no reference on it.
    KeyedObject probe(1);
    EXPECT_EQ(keyed.RemoveEvery(&probe), 2u);
    EXPECT_EQ(KeyedObject::s_deleted, 2);
    EXPECT_EQ(keyed.GetCount(), 1u);
    EXPECT_EQ(probe.GetRefCount(), 0);
}

TEST_F(SharedArrayTest, RemoveEveryWithAValueWhoseLastReferenceIsRemoved)
{
    SharedArray<KeyedObject> keyed;
    keyed.Add(new KeyedObject(1));
    keyed.Add(new KeyedObject(1));
    keyed.Add(new KeyedObject(2));
    // The value is the last slot's object, held only by the array: it must
    // stay comparable until the scan ends, then be deleted.
    EXPECT_EQ(keyed.RemoveEvery(keyed[1]), 2u);
    // The value is at index 1 and index 2 is still to be compared, so deleting it on the spot
    // would leave that comparison reading a dead object.
    EXPECT_EQ(KeyedObject::s_deleted, 2);
    EXPECT_EQ(keyed.GetCount(), 1u);
    EXPECT_EQ(keyed[0]->key, 2);
}

TEST_F(SharedArrayTest, SortMovesNoReference)
{
    SharedArray<CountedObject> array;
    for (int key : {3, 1, 2, 1})
        array.Add(new CountedObject(key));
    // The comparison receives pointers to slots, hence the double pointer. Its sign gives the
    // order, and subtraction cannot overflow with keys this small.
    array.Sort([](CountedObject* const* _a, CountedObject* const* _b) { return (*_a)->key - (*_b)->key; });
    std::vector<int> keys;
    for (CountedObject* object : array) {
        keys.push_back(object->key);
        // Sorting only rearranges the pointers; a retain or release left unpaired would change
        // this count.
        EXPECT_EQ(object->GetRefCount(), 1);
    }
    EXPECT_EQ(keys, (std::vector<int>{1, 1, 2, 3}));
}

TEST(AutoArray, DeletesEveryObjectThatLeaves)
{
    // These tests do not use the fixture, so each one resets the counter itself.
    CountedObject::s_deleted = 0;
    {
        AutoArray<CountedObject> array;
        for (int i = 0; i < 8; ++i)
            array.Add(new CountedObject(i));
        // Keys 0 to 7 shrink to 1 to 7, then to 3 to 7. The swap removal deletes 3 and puts 7 in
        // its place, which leaves 7 4 5 6.
        array.RemoveAt(0);
        EXPECT_EQ(CountedObject::s_deleted, 1);
        array.RemoveRange(0, 2);
        EXPECT_EQ(CountedObject::s_deleted, 3);
        array.RemoveAtSwap(0);
        EXPECT_EQ(CountedObject::s_deleted, 4);
        EXPECT_EQ(array.GetCount(), 4u);
        EXPECT_EQ(array[0]->key, 7);
        // Reference counts play no part: a retained object is deleted all the same.
        array[0]->Retain();
        // The argument is the pointer stored in the slot being removed, so the object must not be
        // read through it after the delete.
        array.Remove(array[0]);
        EXPECT_EQ(CountedObject::s_deleted, 5);
    }
    // The destructor deletes the three objects still in the array.
    EXPECT_EQ(CountedObject::s_deleted, 8);
}

TEST(AutoArray, ClearSkipsNullSlots)
{
    CountedObject::s_deleted = 0;
    AutoArray<CountedObject> array;
    array.Add(new CountedObject);
    // Null takes up a slot and counts as an element, but there is nothing to delete for it.
    array.Add(nullptr);
    array.Add(new CountedObject);
    array.Clear();
    EXPECT_EQ(CountedObject::s_deleted, 2);
    EXPECT_EQ(array.GetCount(), 0u);
}

TEST(AutoArray, RemoveEveryWithAHeldValueComparesBeforeDeleting)
{
    KeyedObject::s_deleted = 0;
    AutoArray<KeyedObject> array;
    array.Add(new KeyedObject(1));
    array.Add(new KeyedObject(2));
    // The scan must step over this slot without calling the equality operator on it.
    array.Add(nullptr);
    array.Add(new KeyedObject(1));
    // The value is owned by the array and matches itself, so its deletion has to wait until the
    // comparisons are done.
    EXPECT_EQ(array.RemoveEvery(array[3]), 2u);
    EXPECT_EQ(KeyedObject::s_deleted, 2);
    ASSERT_EQ(array.GetCount(), 2u);
    EXPECT_EQ(array[0]->key, 2);
    // The null slot is not a match; it stays and moves from index 2 to 1.
    EXPECT_EQ(array[1], nullptr);

    // Plain owned records, with no reference count at all.
    struct Plain {
        int value;
        // This operator is all the array needs from the type in order to find matches.
        bool operator==(const Plain& _other) const { return value == _other.value; }
    };
    AutoArray<Plain> plain;
    plain.Add(new Plain{1});
    plain.Add(new Plain{1});
    // On the stack and equal to both records: the array deletes its own objects and never the one
    // passed in.
    Plain probe{1};
    EXPECT_EQ(plain.RemoveEvery(&probe), 2u);
}

} // namespace
} // namespace Kelvane::Engine
