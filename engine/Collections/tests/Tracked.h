#pragma once
// Test element types that record their lifetimes.
#include "engine/Core/Object.h"

#include <gtest/gtest.h>

#include <set>

namespace Kelvane::Engine::Testing {

// A value that knows which objects are alive: constructing over a live object,
// assigning to or from a dead one, or destroying one twice fails the test.
struct Tracked {
    static inline std::set<const Tracked*> s_live;
    static inline int s_constructions = 0;
    static inline int s_destructions = 0;
    static inline int s_assignments = 0;

    static void Reset()
    {
        EXPECT_TRUE(s_live.empty()) << s_live.size() << " objects leaked";
        s_live.clear();
        s_constructions = s_destructions = s_assignments = 0;
    }

    Tracked(int _value = 0) : value(_value) { Born(); }
    Tracked(const Tracked& _other) : value(_other.value)
    {
        EXPECT_TRUE(s_live.count(&_other)) << "copied from a dead object";
        Born();
    }
    Tracked& operator=(const Tracked& _other)
    {
        EXPECT_TRUE(s_live.count(this)) << "assigned to a dead slot";
        EXPECT_TRUE(s_live.count(&_other)) << "assigned from a dead object";
        value = _other.value;
        ++s_assignments;
        return *this;
    }
    ~Tracked()
    {
        EXPECT_EQ(s_live.erase(this), 1u) << "destroyed twice or never constructed";
        ++s_destructions;
    }
    bool operator==(const Tracked& _other) const { return value == _other.value; }

    int value;

private:
    void Born()
    {
        EXPECT_TRUE(s_live.insert(this).second) << "constructed over a live object";
        ++s_constructions;
    }
};

// An engine object that counts its deletions.
class CountedObject : public Object {
public:
    static inline int s_deleted = 0;

    explicit CountedObject(int _key = 0) : key(_key) {}
    ~CountedObject() override { ++s_deleted; }

    int key;
};

// An engine object with its own equality, as the records held by pointer compare themselves.
class KeyedObject : public Object {
public:
    static inline int s_deleted = 0;

    explicit KeyedObject(int _key) : key(_key) {}
    ~KeyedObject() override { ++s_deleted; }
    bool operator==(const KeyedObject& _other) const { return key == _other.key; }

    int key;
};

} // namespace Kelvane::Engine::Testing
