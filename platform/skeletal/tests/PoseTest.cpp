/*
 * Poses the hero skeleton at chosen times and compares local values, world transforms, attachment
 * vertices and slot state with numbers worked out by hand. The usual path is setup pose, animation
 * applied to the local values, then world transforms computed from parent to child; a world value
 * read before that last step would be stale. The tests also set the skeleton's position, flips and
 * skin directly, and apply animations to a skeleton made from other data.
 */
#include "platform/skeletal/Skeletal.h"
#include "platform/skeletal/tests/TestSkeleton.h"

#include <gtest/gtest.h>

namespace skeletal::test {
namespace {

class PoseTest : public ::testing::Test
{
protected:

    // Starting from the setup pose makes the result depend on this call's arguments and not on
    // earlier ones. The final 1.0f is the full alpha, which replaces the setup values instead of
    // blending with them.
    void Pose(const char* _animation, float _time, bool _loop = false)
    {
        spSkeleton_setToSetupPose(m_hero.skeleton);
        spAnimation_apply(spSkeletonData_findAnimation(m_hero.data, _animation), m_hero.skeleton, _time, _loop, 1.0f);
        spSkeleton_updateWorldTransform(m_hero.skeleton);
    }

    // Both lookups dereference the result directly, so the name must exist in the hero.
    spBone& Bone(const char* _name) { return *spSkeleton_findBone(m_hero.skeleton, _name); }
    spSlot& Slot(const char* _name) { return *spSkeleton_findSlot(m_hero.skeleton, _name); }

    LoadedSkeleton m_hero{InstallHero()};
};

// The order is world position, then a, b, c, d. The bone's x axis points along (a, c) and its y
// axis along (b, d), so a plain turn by r gives cos r, -sin r, sin r, cos r.
void ExpectWorld(const spBone& _bone, std::array<float, 6> _expected)
{
    const std::array<float, 6> actual = {_bone.worldX, _bone.worldY, _bone.a, _bone.b, _bone.c, _bone.d};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(actual[i], _expected[i], kTolerance) << _bone.data->name << " value " << i;
}

TEST_F(PoseTest, SetupPoseChainsParentTransforms)
{
    ASSERT_NE(m_hero.skeleton, nullptr);
    EXPECT_EQ(m_hero.skeleton->root, &Bone("root"));
    ExpectWorld(Bone("root"), {0, 0, 1, 0, 0, 1});
    // upper: (10, 0), turned 90 degrees.
    ExpectWorld(Bone("upper"), {10, 0, 0, -1, 1, 0});
    // lower: 20 along upper's x (which points up), scaled 2 along its own x.
    ExpectWorld(Bone("lower"), {10, 20, 0, -1, 2, 0});
}

// The rotation and lowerX are local values; the last two are lower's world position, which depends
// on both.
struct PoseAt
{
    float time;
    bool loop;
    float upperRotation;
    float lowerX;
    float lowerWorldX;
    float lowerWorldY;
};

TEST_F(PoseTest, WalkPosesTheBonesAtChosenTimes)
{
    // upper turns from 90 to 180 degrees over 1 s; lower's x offset holds 0 (stepped) until 0.5 s,
    // jumps to 10, then falls linearly to 0 at 1 s. lower world = (10, 0) + x * (cos r, sin r).
    const PoseAt poses[] = {
        {0.0f, false, 90.0f, 20.0f, 10.0f, 20.0f},
        {0.25f, false, 112.5f, 20.0f, 2.346331f, 18.477591f},
        {0.5f, false, 135.0f, 30.0f, -11.213203f, 21.213203f},
        {0.75f, false, 157.5f, 25.0f, -13.096988f, 9.567086f},
        {1.0f, false, 180.0f, 20.0f, -10.0f, 0.0f},
        {3.0f, false, 180.0f, 20.0f, -10.0f, 0.0f},
        {1.25f, true, 112.5f, 20.0f, 2.346331f, 18.477591f},
        {-1.0f, false, 90.0f, 20.0f, 10.0f, 20.0f},
    };
    // For 0.75 s the offset is halfway from 10 to 0, so x = 20 + 5 = 25, and at 157.5 degrees
    // lower lands at (10 - 23.097, 9.567). Without loop, 3 s holds the end pose; with loop, 1.25 s
    // is the pose of 0.25 s; a negative time gives the start.
    for (const PoseAt& pose : poses)
    {
        SCOPED_TRACE(pose.time);
        Pose("walk", pose.time, pose.loop);
        EXPECT_NEAR(Bone("upper").rotation, pose.upperRotation, kTolerance);
        EXPECT_NEAR(Bone("lower").x, pose.lowerX, kTolerance);
        EXPECT_NEAR(Bone("lower").worldX, pose.lowerWorldX, kTolerance);
        EXPECT_NEAR(Bone("lower").worldY, pose.lowerWorldY, kTolerance);
        // The bone's own matrix is passed back as the expected one, so this checks just the
        // position: upper turns in place at (10, 0).
        ExpectWorld(Bone("upper"), {10, 0, Bone("upper").a, Bone("upper").b, Bone("upper").c, Bone("upper").d});
    }
    Pose("walk", 0.5f);
    // Turned 135 degrees (cos = -0.707107, sin = 0.707107) with x scaled 2.
    ExpectWorld(Bone("lower"), {-11.213203f, 21.213203f, -1.414214f, -0.707107f, 1.414214f, -0.707107f});
}

TEST_F(PoseTest, ScaleKeysMultiplyTheSetupScaleAndPartialAlphaBlends)
{
    Pose("idle", 1.0f);
    EXPECT_NEAR(Bone("lower").scaleX, 4.0f, kTolerance); // setup 2 times the key 2
    EXPECT_NEAR(Bone("lower").scaleY, 1.0f, kTolerance);

    spSkeleton_setToSetupPose(m_hero.skeleton);
    // Alpha 0.5 goes half the way from setup to the pose at 0.5 s: 90 to 135 gives 112.5, and 20
    // to 30 gives 25.
    spAnimation_apply(spSkeletonData_findAnimation(m_hero.data, "walk"), m_hero.skeleton, 0.5f, false, 0.5f);
    EXPECT_NEAR(Bone("upper").rotation, 112.5f, kTolerance);
    EXPECT_NEAR(Bone("lower").x, 25.0f, kTolerance);
}

TEST_F(PoseTest, SkeletonPositionAndFlipPlaceTheRootAndMirrorTheChildren)
{
    m_hero.skeleton->x = 100;
    m_hero.skeleton->y = 50;
    m_hero.skeleton->flipY = true;
    spSkeleton_updateWorldTransform(m_hero.skeleton);
    ExpectWorld(Bone("root"), {100, 50, 1, 0, 0, -1});
    ExpectWorld(Bone("upper"), {110, 50, 0, -1, -1, 0});
    ExpectWorld(Bone("lower"), {110, 30, 0, -1, -2, 0});

    // The body region on the root: corners bottom-left, upper-left, upper-right, bottom-right.
    float corners[8];
    spRegionAttachment_computeWorldVertices(static_cast<spRegionAttachment*>(Slot("body").attachment), &Bone("root"),
                                            corners, 0, 2);
    // The region spans 32 to each side and 16 up and down from the root at (100, 50). The flip
    // negates y, so the bottom-left corner (-32, -16) lands at (68, 66).
    const float expected[8] = {68, 66, 68, 34, 132, 34, 132, 66};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(corners[i], expected[i], kTolerance) << i;

    m_hero.skeleton->flipX = true;
    m_hero.skeleton->flipY = false;
    spSkeleton_updateWorldTransform(m_hero.skeleton);
    // Only x is mirrored now: lower's unflipped offset of (10, 20) from the root becomes (-10,
    // 20), giving (90, 70).
    ExpectWorld(Bone("lower"), {90, 70, 0, 1, 2, 0});
}

TEST_F(PoseTest, MeshVerticesFollowTheSlotBoneWithOffsetAndStride)
{
    spSlot& arm = Slot("arm");
    // The type is asserted before the cast, because static_cast would not notice a different
    // attachment.
    ASSERT_EQ(arm.attachment->type, SP_ATTACHMENT_MESH);
    auto* mesh = static_cast<spMeshAttachment*>(arm.attachment);
    float world[8];
    spVertexAttachment_computeWorldVertices(mesh, &arm, 0, static_cast<int>(mesh->vertices.size()), world, 0, 2);
    // lower sits at (10, 20) with [a b; c d] = [0 -1; 2 0]: (x, y) goes to (10 - y, 20 + 2x).
    const float expected[8] = {10, 20, 10, 40, 5, 40, 5, 20};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(world[i], expected[i], kTolerance) << i;

    float spaced[7] = {-1, -1, -1, -1, -1, -1, -1};
    // Start and count are in floats, not vertices: 2 and 4 select the vertices (10, 0) and (10,
    // 5). Writing begins at index 1 and moves on by 3, so indices 0, 3 and 6 must keep their -1.
    spVertexAttachment_computeWorldVertices(mesh, &arm, 2, 4, spaced, 1, 3);
    const float expectedSpaced[7] = {-1, 10, 40, -1, 5, 40, -1};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(spaced[i], expectedSpaced[i], kTolerance) << i;

    float untouched[2] = {-1, -1};
    // A range past the end (6 + 4 exceeds 8 floats) or one starting in the middle of a vertex
    // writes nothing.
    spVertexAttachment_computeWorldVertices(mesh, &arm, 6, 4, untouched, 0, 2);
    spVertexAttachment_computeWorldVertices(mesh, &arm, 1, 2, untouched, 0, 2);
    EXPECT_EQ(untouched[0], -1);
}

TEST_F(PoseTest, SlotKeysSetColourAndAttachmentsFromTheSkinThenTheDefaultSkin)
{
    EXPECT_EQ(Slot("hat").attachment, nullptr);
    EXPECT_NEAR(Slot("hat").colour.a, 128.0f / 255.0f, 1e-6);

    Pose("walk", 0.5f);
    EXPECT_NEAR(Slot("body").colour.g, 0.5f, kTolerance);
    EXPECT_NEAR(Slot("body").colour.a, 1.0f, kTolerance);
    ASSERT_NE(Slot("hat").attachment, nullptr);
    // The width tells the two hats apart: 32 in the default skin, 64 in the red one.
    EXPECT_FLOAT_EQ(static_cast<spRegionAttachment*>(Slot("hat").attachment)->width, 32.0f);
    Pose("walk", 0.25f);
    EXPECT_EQ(Slot("hat").attachment, nullptr);

    // An unknown name is refused and leaves the current skin, here none, in place.
    EXPECT_FALSE(spSkeleton_setSkinByName(m_hero.skeleton, "blue"));
    EXPECT_EQ(m_hero.skeleton->skin, nullptr);
    EXPECT_TRUE(spSkeleton_setSkinByName(m_hero.skeleton, "red"));
    EXPECT_EQ(m_hero.skeleton->skin->name, "red");
    // The hat's key is applied again after the skin change, so its name is now looked up in the
    // red skin first.
    Pose("walk", 0.5f);
    EXPECT_FLOAT_EQ(static_cast<spRegionAttachment*>(Slot("hat").attachment)->width, 64.0f);
    // Slots the red skin lacks fall back to the default skin.
    EXPECT_EQ(Slot("body").attachment->name, "body");

    spSkeleton_setSlotsToSetupPose(m_hero.skeleton);
    EXPECT_EQ(Slot("hat").attachment, nullptr);
    EXPECT_NEAR(Slot("body").colour.g, 1.0f, kTolerance);
    EXPECT_EQ(m_hero.skeleton->drawOrder.size(), 3u);
    EXPECT_EQ(m_hero.skeleton->drawOrder[1], &Slot("arm"));
}

TEST_F(PoseTest, AnAnimationOfOtherDataLeavesBonesAndSlotsTheSkeletonLacksAlone)
{
    tools::SkeletonSource dot = HeroSource();
    dot.name = "dot";
    // Just the root is left. Slots, skins and animations go as well, since they could refer to
    // bones that no longer exist.
    dot.bones.resize(1);
    dot.slots.clear();
    dot.skins.clear();
    dot.animations.clear();
    InstallFiles(dot);
    LoadedSkeleton small("dot");
    ASSERT_NE(small.skeleton, nullptr);
    // Both animations also key upper, and walk keys lower and slots too, none of which this
    // skeleton has. Those timelines must be skipped, while the root still turns 360 * 0.25 = 90
    // degrees.
    spAnimation_apply(spSkeletonData_findAnimation(m_hero.data, "rotate"), small.skeleton, 0.25f, false, 1.0f);
    spAnimation_apply(spSkeletonData_findAnimation(m_hero.data, "walk"), small.skeleton, 0.25f, false, 1.0f);
    EXPECT_NEAR(small.skeleton->root->rotation, 90.0f, kTolerance);
}

TEST_F(PoseTest, SkeletonClockAdvancesWithUpdate)
{
    spSkeleton_update(m_hero.skeleton, 0.25f);
    spSkeleton_update(m_hero.skeleton, 0.5f);
    EXPECT_FLOAT_EQ(m_hero.skeleton->time, 0.75f);
}

} // namespace
} // namespace skeletal::test
