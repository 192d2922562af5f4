/*
 * Checks that a SpineGroup holds skeletons by key, advances them by the frame clock and draws them
 * with the alpha and transform of the nodes above it. The group is given the bare name "hero" and
 * finds the files the fixture wrote under spine_assets. One test replaces the global tick source,
 * so the fixture here puts the clock back after each test.
 */
#include "engine/Core/FrameClock.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "engine/Spine/tests/SpineFixture.h"
#include "platform/skeletal/Skeletal.h"

#include <gtest/gtest.h>

namespace Kelvane::Engine {
namespace {

class SpineGroupTest : public Testing::SpineFixture {
protected:
    void TearDown() override
    {
        SetTickSource(nullptr);
        ResetFrameClock();
        SpineFixture::TearDown();
    }
};

TEST_F(SpineGroupTest, AnEmptyGroupLeavesItsParentAtTheFirstUpdate)
{
    SharedPtr<Node> parent(new Node());
    auto* group = new SpineGroup();
    parent->AddChild(group);
    parent->UpdateTree();
    EXPECT_EQ(parent->GetChildCount(), 0u);
}

TEST_F(SpineGroupTest, SkeletonsAreFoundByKeyAndSitFiftyLower)
{
    SharedPtr<SpineGroup> group(new SpineGroup());
    group->AddSkeleton("hero", "a", Vec2(10, 20), nullptr, 1.0f);
    EXPECT_EQ(group->GetState(), SpineGroup::kLoaded);
    const spSkeleton* a = group->GetSkeleton("a")->GetSkeleton();
    EXPECT_EQ(a->x, 10.0f);
    // The group adds 50 to the y it is given: 20 + 50 = 70.
    EXPECT_EQ(a->y, 70.0f);
    EXPECT_EQ(group->GetSkeleton("a")->FindBone("upper")->worldX, 20.0f) << "posed when added";

    group->AddSkeleton("hero", "b", Vec2(0, 0), "red", 1.0f);
    group->AddSkeleton("hero", "c", Vec2(0, 0), nullptr, 1.0f);
    SpineObject* c = group->GetSkeleton("c");
    EXPECT_STREQ(group->GetSkeleton("b")->GetSkinName(), "red");
    // Removing the middle of three and then adding another shows that "c" keeps its object and
    // that "d" does not end up sharing it.
    group->RemoveSkeleton("b");
    EXPECT_EQ(group->GetSkeleton("b"), nullptr);
    group->AddSkeleton("hero", "d", Vec2(0, 0), nullptr, 1.0f);
    EXPECT_EQ(group->GetSkeleton("c"), c);
    EXPECT_NE(group->GetSkeleton("d"), nullptr);
    EXPECT_NE(group->GetSkeleton("d"), c);
    group->RemoveSkeleton("never added");
    EXPECT_EQ(group->GetSkeleton("never added"), nullptr);
}

TEST_F(SpineGroupTest, SkeletonsAdvanceByTheFrameTimeInSeconds)
{
    // The lambda captures nothing, so the time it returns has to be static.
    static uint64_t s_now = 1000;
    SetTickSource([] { return s_now; });
    // The first Tick sets the base and the second, 16 ms later, makes a frame of 0.016 s, which
    // turns upper by 1.44 degrees.
    Tick();
    s_now += 16;
    Tick();
    SharedPtr<SpineGroup> group(new SpineGroup());
    group->AddSkeleton("hero", "hero", Vec2(0, 0), nullptr, 1.0f);
    group->GetSkeleton("hero")->PlayAnimation(0, 1, nullptr);
    group->Update();
    // walk turns upper 90 degrees a second on top of its setup 90.
    EXPECT_NEAR(group->GetSkeleton("hero")->FindBone("upper")->rotation, 90 + 90 * 0.016f, 1e-3f);
}

TEST_F(SpineGroupTest, SkeletonsDrawWithTheAlphaAndTransformOfTheTree)
{
    SharedPtr<Node> parent(new Node());
    parent->SetAlpha(0.5f);
    parent->SetPosition(Vec2(100, 0));
    auto* group = new SpineGroup();
    // The -50 cancels the group's own offset of 50, which leaves the skeleton at the group's
    // origin.
    group->AddSkeleton("hero", "hero", Vec2(0, -50), nullptr, 1.0f);
    parent->AddChild(group);
    parent->Render();
    ASSERT_EQ(m_queue.GetCount(), 2u);
    // Half of 255 is 127.5, and the fraction is cut off.
    EXPECT_EQ(m_queue[0].colours[0].a, 127);
    EXPECT_NEAR(m_queue[0].positions[0].x, 100 - 32, 1e-3f);
    EXPECT_EQ(group->GetSkeleton("hero")->GetAlpha(), 1.0f) << "the object's own alpha is kept";
}

} // namespace
} // namespace Kelvane::Engine
