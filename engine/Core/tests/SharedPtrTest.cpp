/*
 * Checks how SharedPtr changes the count kept inside the object it points to, through copies,
 * assignments and scope ends. Node reports its destruction through an int that outlives it, and
 * can hold a child, which lets one test assign from a pointer that lives inside the object being
 * released.
 */
#include "engine/Core/SharedPtr.h"

#include <gtest/gtest.h>

using namespace Kelvane::Engine;

namespace {
// Counts its deletions; may hold another object, as a scene node holds its child.
struct Node : Object {
    explicit Node(int& _deaths) : m_deaths(_deaths) {}
    ~Node() override { ++m_deaths; }
    int& m_deaths;
    SharedPtr<Node> m_child;
};
} // namespace

TEST(SharedPtrLifetime, EmptyPointerCallsNothing)
{
    SharedPtr<Node> empty;
    SharedPtr<Node> copy(empty);
    copy = empty;
    EXPECT_FALSE(copy);
    EXPECT_EQ(copy.Get(), nullptr);
}

TEST(SharedPtrLifetime, DeletesAtTheLastReferenceOnly)
{
    int deaths = 0;
    auto* node = new Node(deaths);
    {
        SharedPtr<Node> first(node);
        EXPECT_EQ(node->GetRefCount(), 1);
        {
            SharedPtr<Node> second(first);
            EXPECT_EQ(node->GetRefCount(), 2);
            EXPECT_TRUE(first == second);
        }
        EXPECT_EQ(node->GetRefCount(), 1);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(SharedPtrAssignment, SameObjectChangesNoCount)
{
    int deaths = 0;
    SharedPtr<Node> a(new Node(deaths));
    SharedPtr<Node> b(a);
    const SharedPtr<Node>& itself = a; // self-assignment as code meets it, through a reference
    a = itself;
    a = b;
    // Two holders, two references: assigning the object a already holds must leave the count
    // balanced.
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(deaths, 0);
}

TEST(SharedPtrAssignment, EmptyReleasesAndHoldingRetains)
{
    int deaths = 0;
    SharedPtr<Node> holder(new Node(deaths));
    SharedPtr<Node> empty;
    empty = holder;
    EXPECT_EQ(holder->GetRefCount(), 2);
    holder = SharedPtr<Node>();
    EXPECT_FALSE(holder);
    // The name is historical by now: empty took its own reference above, so the node outlives
    // holder letting go.
    EXPECT_EQ(empty->GetRefCount(), 1);
    empty = holder;
    EXPECT_EQ(deaths, 1);
}

TEST(SharedPtrAssignment, ChildKeptAliveOnlyByTheOldObjectSurvives)
{
    int deaths = 0;
    SharedPtr<Node> current(new Node(deaths));
    Node* child = new Node(deaths);
    current->m_child = child;
    // The old node holds the only other reference to its child.
    current = current->m_child;
    // The source of the assignment is a field of the old node, which dies during it. The child
    // must be retained (count 2) before the old node is released and its m_child drops one,
    // otherwise the child would die too and deaths would be 2.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(current.Get(), child);
    EXPECT_EQ(child->GetRefCount(), 1);
}

TEST(SharedPtrAssignment, RawPointerIsHeld)
{
    int deaths = 0;
    SharedPtr<Node> p;
    p = new Node(deaths);
    // A new object starts at count 0, so taking the raw pointer brings it to 1.
    EXPECT_EQ(p->GetRefCount(), 1);
    p = new Node(deaths);
    EXPECT_EQ(deaths, 1);
}
