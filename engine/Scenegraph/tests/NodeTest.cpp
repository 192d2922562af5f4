/*
 * Tests Node's child list, lookups, update and render walks, and extents. The fixture hands its
 * log to each Probe it makes, and the probes write their updates, draws and destruction there.
 * Comparing the log therefore checks both the order of the calls and the moment a node dies, which
 * shows who was still holding it.
 */
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/tests/Probe.h"

#include <gtest/gtest.h>

#include <chrono>

namespace Kelvane::Engine {
namespace {

using Testing::Probe;
using Log = std::vector<std::string>;

class NodeTest : public ::testing::Test {
protected:
    // Nobody holds the new probe yet; the parent or SharedPtr it is given to keeps it alive.
    Probe* Make(const char* _name) { return new Probe(_name, m_log); }

    // Must stay declared before m_root: members are destroyed in reverse order, and probes still
    // under the root write to the log as they die.
    Log m_log;
    Node m_root;
};

std::string Names(const Node& _parent)
{
    std::string names;
    for (Node* child = _parent.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        names += child->GetName().CStr();
    return names;
}

TEST_F(NodeTest, ChildListKeepsOrderAndItsNodesAlive)
{
    m_root.AddChild(Make("a"));
    m_root.AddChild(Make("b"));
    m_root.AddChildFirst(Make("c"));
    // A null child is ignored, so the count below stays at 3.
    m_root.AddChild(nullptr);
    EXPECT_EQ(Names(m_root), "cab");
    EXPECT_EQ(m_root.GetChildCount(), 3u);
    Node* a = m_root.GetChildAt(1);
    EXPECT_EQ(a->GetParent(), &m_root);
    EXPECT_EQ(m_root.GetChildIndex(a), 1u);
    Node stranger;
    // An index equal to the child count means the node is not a child.
    EXPECT_EQ(m_root.GetChildIndex(&stranger), 3u);

    m_root.RemoveChild(a);
    EXPECT_EQ(Names(m_root), "cb");
    EXPECT_EQ(m_log.back(), "~a");
    m_root.RemoveAllChildren();
    EXPECT_EQ(m_root.GetChildCount(), 0u);
    EXPECT_EQ(m_log, (Log{"~a", "~c", "~b"}));
}

TEST_F(NodeTest, RemovedChildKeepsItsSubtreeWhileHeld)
{
    Probe* branch = Make("branch");
    branch->AddChild(Make("leaf"));
    m_root.AddChild(branch);
    // This reference alone keeps the branch alive after its removal, and the branch keeps its
    // leaf, so no destruction is logged.
    const SharedPtr<Node> held(branch);
    branch->RemoveFromParent();
    EXPECT_EQ(branch->GetParent(), nullptr);
    EXPECT_EQ(Names(*branch), "leaf");
    EXPECT_TRUE(m_log.empty());
}

TEST_F(NodeTest, ReplaceChildMovesTheNewNodeIntoTheOldPlace)
{
    Node other;
    Probe* moving = Make("m");
    other.AddChild(moving);
    m_root.AddChild(Make("a"));
    m_root.AddChild(Make("b"));
    m_root.AddChild(Make("c"));
    // The moved node leaves its former parent by itself, and b dies at once because only the root
    // held it.
    m_root.ReplaceChild(m_root.FindChild("b"), moving);
    EXPECT_EQ(Names(m_root), "amc");
    EXPECT_EQ(other.GetChildCount(), 0u);
    EXPECT_EQ(moving->GetParent(), &m_root);
    EXPECT_EQ(m_log, (Log{"~b"}));

    Node stranger;
    const SharedPtr<Node> unused(Make("x"));
    // Replacing a node that is not a child leaves the list as it was.
    m_root.ReplaceChild(&stranger, unused.Get());
    EXPECT_EQ(Names(m_root), "amc");
}

TEST_F(NodeTest, LookUpsFindByIdNameAndDepth)
{
    Probe* a = Make("a");
    Probe* deep = Make("deep");
    a->AddChild(deep);
    m_root.AddChild(a);
    EXPECT_EQ(m_root.FindChildById(a->GetId()), a);
    // FindChild looks at direct children only; FindDescendant goes deeper and can also return the
    // node it is called on.
    EXPECT_EQ(m_root.FindChild("deep"), nullptr);
    EXPECT_EQ(m_root.FindDescendant("deep"), deep);
    EXPECT_EQ(a->FindDescendant("a"), a);
    // Ids are handed out in order of creation, so no other node may be made between these two.
    EXPECT_EQ(deep->GetId(), a->GetId() + 1);
}

TEST_F(NodeTest, UpdateTreeEndsNodesAndSkipsTheirChildren)
{
    Probe* ending = Make("end");
    ending->alive = false;
    ending->AddChild(Make("endchild"));
    Probe* finishing = Make("fin");
    finishing->SetRemoveAfterUpdate(true);
    finishing->AddChild(Make("finchild"));
    Probe* inactive = Make("off");
    inactive->SetActive(false);
    m_root.AddChild(ending);
    m_root.AddChild(finishing);
    m_root.AddChild(inactive);

    m_root.UpdateTree();
    // A node whose update fails goes at once and its child is never updated. One marked for
    // removal goes only after its child has had its update, and an inactive one stays without any.
    EXPECT_EQ(m_log, (Log{"update end", "~end", "~endchild", "update fin", "update finchild", "~fin", "~finchild"}));
    EXPECT_EQ(Names(m_root), "off");
}

TEST_F(NodeTest, ChildAddedDuringTheWalkIsUpdatedWhenItLandsBehind)
{
    Probe* first = Make("1");
    m_root.AddChild(first);
    m_root.AddChild(Make("2"));
    // The count test lets the walk add a third node only once.
    first->onUpdate = [&] {
        if (m_root.GetChildCount() == 2)
            m_root.AddChild(Make("3"));
    };
    m_root.UpdateTree();
    EXPECT_EQ(m_log, (Log{"update 1", "update 2", "update 3"}));
}

TEST_F(NodeTest, RenderMultipliesAlphaAndRestoresIt)
{
    Probe* outer = Make("outer");
    Probe* inner = Make("inner");
    outer->SetAlpha(0.5f);
    inner->SetAlpha(0.5f);
    outer->AddChild(inner);
    Probe* hidden = Make("hidden");
    hidden->SetVisible(false);
    hidden->AddChild(Make("under"));
    m_root.AddChild(outer);
    m_root.AddChild(hidden);
    m_root.Render();
    // The inner node draws at 0.5 * 0.5 = 0.25; a hidden node also hides the child under it.
    EXPECT_EQ(m_log, (Log{"draw outer 0.500000", "draw inner 0.250000"}));
    EXPECT_EQ(Node::s_drawAlpha, 1.0f);
}

TEST_F(NodeTest, VisibilityCanCarryActivity)
{
    Node node;
    node.SetVisible(false, true);
    EXPECT_FALSE(node.IsActive());
    // Without the second argument a change of visibility leaves activity alone.
    node.SetVisible(true);
    EXPECT_TRUE(node.IsVisible());
    EXPECT_FALSE(node.IsActive());
}

TEST_F(NodeTest, SizeGivesCentredExtents)
{
    Node node;
    EXPECT_EQ(node.GetWidth(), 0);
    // A node without a size is not hit even at its own centre.
    EXPECT_FALSE(node.HitTest(Vec2(0, 0)));
    node.SetSize(Vec2(100, 40));
    EXPECT_EQ(node.GetWidth(), 100);
    EXPECT_EQ(node.GetHeight(), 40);
    // Width 100 reaches from -50 to 50 with the edges included, so 50 hits and 50.001 does not.
    EXPECT_TRUE(node.HitTest(Vec2(50, 20)));
    EXPECT_TRUE(node.HitTest(Vec2(-50, 0)));
    EXPECT_FALSE(node.HitTest(Vec2(50.001f, 0)));
    node.SetExtents(Rect{0.4f, 0.0f, 10.9f, 1.0f});
    EXPECT_EQ(node.GetWidth(), 10);
}

// Layouts add thousands of widgets one by one: each addition at the end must not
// walk the list, before or after removals.
TEST_F(NodeTest, AddingAtTheEndOfALongListTakesNoWalk)
{
    constexpr int kCount = 100000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCount; ++i)
        m_root.AddChild(new Node());
    m_root.RemoveChild(m_root.GetFirstChild());
    Node* last = new Node();
    m_root.AddChild(last);
    for (int i = 0; i < kCount; ++i)
        m_root.AddChild(new Node());
    // Walking the list on each addition would take about 5 billion steps in the first loop alone,
    // far more than this generous limit is meant to admit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(m_root.GetChildCount(), 2u * kCount);
    // Removing the first of 100000 nodes leaves indices 0 to 99998, so the next one added sits at
    // 99999.
    EXPECT_EQ(m_root.GetChildIndex(last), uint32_t(kCount - 1));
    m_root.RemoveAllChildren();
    // Emptying the list must also reset its remembered end, or this addition would hang on a dead
    // node.
    m_root.AddChild(Make("a"));
    m_root.AddChildFirst(Make("b"));
    m_root.AddChild(Make("c"));
    EXPECT_EQ(Names(m_root), "bac");
}

TEST_F(NodeTest, LongSiblingListIsReleasedWithoutDeepRecursion)
{
    auto* parent = new Node();
    for (int i = 0; i < 200000; ++i)
        parent->AddChildFirst(new Node());
    // The real check comes when holder goes out of scope: a release that recursed from sibling to
    // sibling would nest 200000 calls deep and could exhaust the stack.
    const SharedPtr<Node> holder(parent);
    EXPECT_EQ(parent->GetFirstChild()->GetNextSibling()->GetParent(), parent);
}

} // namespace
} // namespace Kelvane::Engine
