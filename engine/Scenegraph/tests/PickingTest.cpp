/*
 * Hit-tests small node trees at one point and checks which nodes come back and in what order. Box
 * hangs square nodes on a parent, and Pick runs a new test and reduces its results to node
 * pointers. Results run from the bottom up, so the last entry is the topmost node. The root counts
 * as a hit only where a case gives it a size.
 */
#include "engine/Scenegraph/PickingTest.h"
#include "engine/Scenegraph/Node.h"

#include <gtest/gtest.h>

namespace Kelvane::Engine {
namespace {

Node* Box(Node& _parent, float _x, float _y, float _size)
{
    auto* node = new Node();
    node->SetPosition(Vec2(_x, _y));
    node->SetSize(Vec2(_size, _size));
    _parent.AddChild(node);
    return node;
}

std::vector<Node*> Pick(Node& _root, const Vec2& _point)
{
    PickingTest2d test(_point);
    test.Pick(&_root);
    std::vector<Node*> nodes;
    for (const PickingTest::Result& result : test.GetResults())
        nodes.push_back(result.node);
    return nodes;
}

TEST(Picking, LaterSiblingIsTopmostAtEqualDepth)
{
    Node root;
    Node* below = Box(root, 50, 50, 40);
    Node* above = Box(root, 60, 60, 40);
    EXPECT_EQ(Pick(root, Vec2(65, 65)), (std::vector<Node*>{below, above}));
    PickingTest2d test(Vec2(65, 65));
    test.Pick(&root);
    // Entry 1 is the upper box at 60, and 65 - 60 = 5: the local point is measured from the node's
    // own position.
    EXPECT_EQ(test.GetResults()[1].local.x, 5.0f);
}

// A node without a transform of its own is tested in its parent's matrix, and the next node in
// its own again.
TEST(Picking, EachNodeGetsThePointInItsOwnMatrix)
{
    Node root;
    Node* parent = Box(root, 50, 50, 40);
    // Having no position, this node shares its parent's matrix and gets the same 65 - 50 = 15.
    auto* sharing = new Node();
    sharing->SetSize(Vec2(40, 40));
    parent->AddChild(sharing);
    Node* next = Box(root, 60, 58, 40);
    PickingTest2d test(Vec2(65, 65));
    test.Pick(&root);
    const auto& results = test.GetResults();
    ASSERT_EQ(results.GetCount(), 3u);
    const Node* nodes[] = {parent, sharing, next};
    const Vec3 locals[] = {Vec3(15, 15, 0), Vec3(15, 15, 0), Vec3(5, 7, 0)};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(results[i].node, nodes[i]) << i;
        EXPECT_EQ(results[i].local, locals[i]) << i;
    }
}

TEST(Picking, DepthOrdersBeforeDrawOrder)
{
    Node root;
    Node* deep = Box(root, 50, 50, 40);
    // At equal depth the box added first would be listed first; z = 2 moves it behind the flat
    // one.
    deep->SetPosition(Vec3(50, 50, 2));
    Node* flat = Box(root, 50, 50, 40);
    EXPECT_EQ(Pick(root, Vec2(50, 50)), (std::vector<Node*>{flat, deep}));
}

TEST(Picking, HiddenInactiveAndZeroScaledSubtreesAreSkipped)
{
    Node root;
    Node* hidden = Box(root, 0, 0, 100);
    hidden->SetVisible(false);
    // This child contains the point too, so its absence from the results shows that the whole
    // subtree is skipped.
    Box(*hidden, 0, 0, 100);
    Node* inactive = Box(root, 0, 0, 100);
    inactive->SetActive(false);
    Node* squashed = Box(root, 0, 0, 100);
    squashed->SetScale(0.0f);
    Box(*squashed, 0, 0, 100);
    Node* flattened = Box(root, 0, 0, 100);
    flattened->SetScale(Vec3(0, 1, 1)); // tested, but its matrix cannot be inverted
    Node* container = new Node(); // no extents: never hit, its children are
    root.AddChild(container);
    Node* inside = Box(*container, 0, 0, 100);
    EXPECT_EQ(Pick(root, Vec2(10, 10)), (std::vector<Node*>{inside}));
}

TEST(Picking, InvisibleRootGivesNothing)
{
    Node root;
    root.SetSize(Vec2(1000, 1000));
    Box(root, 0, 0, 100);
    root.SetVisible(false);
    EXPECT_TRUE(Pick(root, Vec2(0, 0)).empty());
    root.SetVisible(true);
    // The root and its box both hit now, so the empty result above came from visibility, not from
    // a missed point.
    EXPECT_EQ(Pick(root, Vec2(0, 0)).size(), 2u);
}

TEST(Picking, ResultsAreTheNodesTheyPicked)
{
    Node first;
    Node second;
    Array<PickingTest::Result> results;
    results.Add({&first, Vec3(1, 2, 0), 0.5f});
    // Equality looks at the node alone; the other fields may differ.
    EXPECT_EQ(results.IndexOf({&first, Vec3(9, 9, 0), 3.0f}), 0);
    EXPECT_FALSE(results.Contains({&second, Vec3(1, 2, 0), 0.5f}));
}

} // namespace
} // namespace Kelvane::Engine
