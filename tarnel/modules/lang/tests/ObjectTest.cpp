/*
 * Checks reference counting through the smart pointer and through direct addRef() and release()
 * calls. Tracked objects add one to a counter owned by the test when they are destroyed, which
 * shows both when deletion happens and that it happens once.
 */
#include "tarnel/modules/lang/Object.h"
#include "tarnel/modules/lang/Ptr.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace {

struct Tracked : lang::Object {
    // The counter must outlive the object, because the destructor writes to it.
    explicit Tracked(int& _deaths) : m_deaths(_deaths) {}
    ~Tracked() override { ++m_deaths; }
    int& m_deaths;
};

struct Derived : Tracked {
    using Tracked::Tracked;
};

} // namespace

TEST(LangObjectPtr, CopiesDeleteTheObjectOnceAtTheLastDestruction)
{
    int deaths = 0;
    {
        lang::Ptr<Tracked> first(new Tracked(deaths));
        {
            lang::Ptr<Tracked> second = first;
            lang::Ptr<Tracked> third(second);
            // Moving takes over the reference and leaves the source null.
            lang::Ptr<Tracked> moved(std::move(third));
            EXPECT_EQ(third, nullptr);
            EXPECT_EQ(moved, first);
        }
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(LangObjectPtr, ResetToNullDeletesTheOnlyReferenceAndResetToItselfKeepsIt)
{
    int deaths = 0;
    auto* object = new Tracked(deaths);
    lang::Ptr<Tracked> only(object);
    // Releasing the old pointer before taking the new one would delete the object here, as this is
    // its only reference.
    only.reset(object);
    EXPECT_EQ(deaths, 0);
    const lang::Ptr<Tracked>& itself = only; // self-assignment as code meets it, through a reference
    only = itself;
    EXPECT_EQ(deaths, 0);
    only.reset();
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(only);
}

TEST(LangObjectPtr, DerivedPointerConvertsAndSharesTheCount)
{
    int deaths = 0;
    lang::Ptr<Derived> derived(new Derived(deaths));
    lang::Ptr<Tracked> base = derived;
    derived.reset();
    EXPECT_EQ(deaths, 0);
    // The last reference is now held as the base type, so deletion relies on the virtual
    // destructor.
    lang::Ptr<lang::Object> root = std::move(base);
    root.reset();
    EXPECT_EQ(deaths, 1);
}

TEST(LangObjectPtr, RawPointerTakenAgainAfterSharingAddsAReference)
{
    int deaths = 0;
    auto* object = new Tracked(deaths);
    lang::Ptr<Tracked> first(object);
    // Both pointers must use one count, or first.reset() would delete the object under second.
    lang::Ptr<Tracked> second(object);
    first.reset();
    EXPECT_EQ(deaths, 0);
    second.reset();
    EXPECT_EQ(deaths, 1);
}

TEST(LangObjectPtr, UncountedObjectEndsInTheOrdinaryWay)
{
    int deaths = 0;
    {
        Tracked onStack(deaths);
        // The copy refers to the same counter, so the two destructors bring it to 2.
        Tracked copy(onStack);
    }
    EXPECT_EQ(deaths, 2);
}

// The losing count block of the race is freed: LeakSanitizer checks it.
TEST(LangObjectPtr, TwoThreadsTakingTheFirstReferenceShareOneCount)
{
    for (int round = 0; round < 20; ++round) {
        int deaths = 0;
        auto* object = new Tracked(deaths);
        // Holds both threads until each has arrived, so that their first addRef() calls are likely
        // to collide.
        std::latch start(2);
        const auto take = [&] {
            start.arrive_and_wait();
            object->addRef();
        };
        std::thread a(take);
        std::thread b(take);
        a.join();
        b.join();
        // Two references exist, so only the second release may delete. A lost addRef() would
        // delete the object here already.
        object->release();
        ASSERT_EQ(deaths, 0);
        object->release();
        ASSERT_EQ(deaths, 1);
    }
}
