#include "engine/Core/Math.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"

#include <gtest/gtest.h>

namespace Kelvane::Engine {
namespace {

class NodeTransformTest : public ::testing::Test {
protected:
    void SetUp() override { Node::s_frameNumber = 1; }
    void TearDown() override { Node::s_frameNumber = 1; }
};

TEST_F(NodeTransformTest, PositionOnlyWritesTheTranslation)
{
    Node node;
    node.SetPosition(Vec2(10, 20));
    const Mtx44& m = node.GetLocalMatrix();
    const Mtx44 identity = Mtx44::MakeIdentity();
    for (int i = 0; i < 16; ++i) {
        if (i == 3)
            EXPECT_EQ(m[i], 10.0f);
        else if (i == 7)
            EXPECT_EQ(m[i], 20.0f);
        else
            EXPECT_EQ(m[i], identity[i]) << i;
    }
}

TEST_F(NodeTransformTest, UnchangedValuesLeaveTheStampAlone)
{
    Node node;
    node.SetPosition(Vec2(10, 20));
    node.GetWorldTransform();
    NodeTransform* transform = node.GetTransform();
    const uint64_t stamp = transform->GetStamp();
    EXPECT_NE(stamp, 0u);
    node.SetPosition(Vec2(10, 20));
    EXPECT_EQ(transform->GetStamp(), stamp);
    EXPECT_EQ(transform->GetFlags(), uint32_t(NodeTransform::kPosition));

    node.SetPosition(Vec3(10, 20, 5));
    node.GetWorldTransform();
    node.SetPosition(Vec2(10, 20)); // z back to 0 is a change
    EXPECT_EQ(transform->GetStamp(), 0u);
    EXPECT_EQ(transform->GetPosition().z, 0.0f);
}

TEST_F(NodeTransformTest, ParentMoveReachesTheChildInALaterFrame)
{
    Node parent;
    auto* child = new Node();
    parent.AddChild(child);
    parent.SetPosition(Vec2(100, 0));
    child->SetPosition(Vec2(5, 5));
    EXPECT_EQ(child->GetWorldTransform()[3], 105.0f);
    Node::s_frameNumber = 2;
    parent.SetPosition(Vec2(200, 0));
    parent.GetWorldTransform();
    EXPECT_EQ(child->GetWorldTransform()[3], 205.0f);
}

TEST_F(NodeTransformTest, NodeWithoutTransformReportsItsParentsMatrix)
{
    Node parent;
    auto* child = new Node();
    parent.AddChild(child);
    parent.SetScale(3.0f);
    EXPECT_EQ(&child->GetWorldTransform(), &parent.GetWorldTransform());
    EXPECT_EQ(child->GetWorldTransform()[5], 3.0f);
}

TEST_F(NodeTransformTest, ScaleAndRotationCompose)
{
    Node node;
    const float a = 0.5f;
    node.SetRotation(Quaternion(0, 0, Math::Sin(a / 2), Math::Cos(a / 2)));
    const Mtx44& r = node.GetLocalMatrix();
    EXPECT_NEAR(r[0], std::cos(a), 1e-6);
    EXPECT_NEAR(r[1], std::sin(a), 1e-6);
    EXPECT_NEAR(r[4], -std::sin(a), 1e-6);
    EXPECT_NEAR(r[5], std::cos(a), 1e-6);

    node.SetScale(Vec3(2, 3, 1));
    node.SetPosition(Vec2(7, 9));
    const Vec2 p = node.GetWorldTransform().TransformPoint(Vec2(1, 0));
    EXPECT_NEAR(p.x, 7 + 2 * std::cos(a), 1e-5);
    EXPECT_NEAR(p.y, 9 - 2 * std::sin(a), 1e-5);
}

TEST_F(NodeTransformTest, WorldChainsTheAncestorsLocalMatrices)
{
    Node grand;
    auto* plain = new Node();
    auto* leaf = new Node();
    grand.AddChild(plain);
    plain->AddChild(leaf);
    grand.SetScale(2.0f);
    grand.SetPosition(Vec2(10, 10));
    leaf->SetPosition(Vec2(3, 4));
    const Vec2 p = leaf->GetWorldTransform().TransformPoint(Vec2(1, 1));
    EXPECT_EQ(p.x, 10 + 2 * 4);
    EXPECT_EQ(p.y, 10 + 2 * 5);
}

// A map whose one marker moves must not recompute every node's world matrix each frame: an
// identity transform (a node placed at the origin) read while drawing used to take a new
// stamp, which every transformed node below it took for a change.
TEST_F(NodeTransformTest, AStillTreeRecomputesNothingFromFrameToFrame)
{
    Node root;
    auto* origin = new Node();
    auto* leaf = new Node();
    root.AddChild(origin);
    origin->AddChild(leaf);
    root.SetPosition(Vec2(10, 0));
    origin->SetPosition(Vec2(0, 0));
    leaf->SetPosition(Vec2(3, 4));
    ASSERT_NE(origin->GetTransform(), nullptr);
    EXPECT_EQ(leaf->GetWorldTransform()[3], 13.0f);
    const uint64_t stamp = leaf->GetTransform()->GetStamp();
    for (uint32_t frame = 2; frame < 5; ++frame) {
        Node::s_frameNumber = frame;
        origin->GetWorldTransform();
        origin->GetLocalMatrix();
        EXPECT_EQ(leaf->GetWorldTransform()[3], 13.0f);
    }
    EXPECT_EQ(leaf->GetTransform()->GetStamp(), stamp);
}

// A change reaches the nodes below it whenever it comes: in the frame a descendant was already
// read, and through a moved node that has no transform of its own.
TEST_F(NodeTransformTest, AChangeReachesDescendantsReadBeforeIt)
{
    Node left;
    Node right;
    left.SetPosition(Vec2(100, 0));
    right.SetPosition(Vec2(200, 0));
    auto* plain = new Node();
    auto* leaf = new Node();
    left.AddChild(plain);
    plain->AddChild(leaf);
    leaf->SetPosition(Vec2(5, 0));
    right.GetWorldTransform();
    EXPECT_EQ(leaf->GetWorldTransform()[3], 105.0f);

    // The same frame: the parent moves after its descendant was read.
    left.SetPosition(Vec2(50, 0));
    left.GetWorldTransform();
    EXPECT_EQ(leaf->GetWorldTransform()[3], 55.0f);

    // A transform-less node moves to a parent computed long before the leaf.
    Node::s_frameNumber = 2;
    const SharedPtr<Node> keep(plain);
    left.RemoveChild(plain);
    right.AddChild(plain);
    EXPECT_EQ(leaf->GetWorldTransform()[3], 205.0f);

    // An identity transform between them goes stale when it moves, too.
    auto* origin = new Node();
    origin->SetPosition(Vec2(0, 0));
    left.AddChild(origin);
    left.GetWorldTransform();
    origin->GetWorldTransform();
    right.RemoveChild(plain);
    origin->AddChild(plain);
    EXPECT_EQ(leaf->GetWorldTransform()[3], 55.0f);
    origin->RemoveChild(plain);
    right.AddChild(plain);
    right.GetWorldTransform();
    EXPECT_EQ(leaf->GetWorldTransform()[3], 205.0f);
}

} // namespace
} // namespace Kelvane::Engine
