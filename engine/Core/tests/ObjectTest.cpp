/*
 * Checks that Object counts references and compares by identity. Tracked bumps an int owned by the
 * test when destroyed, so a deletion stays visible after the object is gone.
 */
#include "engine/Core/Object.h"

#include <gtest/gtest.h>

using namespace Kelvane::Engine;

namespace {
struct Tracked : Object {
    explicit Tracked(int& _deaths) : m_deaths(_deaths) {}
    ~Tracked() override { ++m_deaths; }
    int& m_deaths;
};
} // namespace

TEST(ObjectReferenceCount, HolderRuleDeletesAtTheLastRelease)
{
    int deaths = 0;
    auto* object = new Tracked(deaths);
    EXPECT_EQ(object->GetRefCount(), 0);
    object->Retain();
    object->Retain();
    object->Release();
    EXPECT_EQ(object->GetRefCount(), 1);
    object->Retain();
    DropReference(object);
    EXPECT_EQ(deaths, 0);
    DropReference(object);
    EXPECT_EQ(deaths, 1);
}

TEST(ObjectEquality, IsIdentity)
{
    Object a, b;
    EXPECT_TRUE(a.Equals(a));
    EXPECT_FALSE(a.Equals(b));
    a.Retain();
    Object other(a);
    EXPECT_EQ(other.GetRefCount(), 0);
    EXPECT_FALSE(other.Equals(a));
    // The object a sits on the stack, so Release may bring its count to 0 but must not delete it;
    // DropReference does that.
    a.Release();
}
