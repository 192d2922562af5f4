/*
 * Checks the buckets at the bottom of the level in layers: the per-level data, the physics bodies
 * built from it, and the views and rows drawn on top. The first two parts need no graphics and are
 * plain tests. The view tests use a fixture that loads the art packs and a level rig, and build a
 * BucketRow of a chosen set into the rig's scene. Mirroring runs through all of it: it swaps wall
 * heights in the bodies and flips the x scale in the views. The last test draws a frame and reads
 * back pixels.
 */
#include "assets/tests/BundleApplication.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/BucketRow.h"
#include "source/game/Characters/PiggyAnimationManager.h"
#include "source/game/actors/ActorBucket.h"
#include "source/game/actors/BucketView.h"
#include "source/game/actors/tests/LevelActorsRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;
using Engine::Vec3;
using Testing::Bubble;

TEST(BucketData, SlotsOutsideTheRowAndTheLevelKindsOwnRules)
{
    for (int32_t kind = 0; kind < 6; ++kind) {
        // Create hands over ownership, so the result goes straight into a unique_ptr. Kinds 0 to 5
        // exist; anything past them gives null, as checked after the loop.
        std::unique_ptr<BucketModelData> data(BucketModelData::Create(kind, 0));
        ASSERT_NE(data, nullptr);
        // Slots run from 0 to 2. Slot 3 must give zeros rather than read past the tables.
        EXPECT_EQ(data->GetWallHeights(3), std::pair(0.0f, 0.0f)) << kind;
        EXPECT_EQ(data->GetSplashTextureId(3), 0u) << kind;
        EXPECT_EQ(data->GetImage(3, kind, false).id, 0u) << kind;
    }
    EXPECT_EQ(BucketModelData::Create(6, 0), nullptr);
    TammelLevelBucketData tammel;
    RotationLevelBucketData rotation;
    InfiniteLevelBucketData infinite;
    for (int32_t slot = 0; slot < 3; ++slot) {
        // The tammel art is the same for both values of the last argument.
        EXPECT_EQ(tammel.GetImage(slot, 1, true).id, tammel.GetImage(slot, 1, false).id);
        EXPECT_EQ(tammel.GetWallThickness(slot), 8.0f);
        EXPECT_EQ(rotation.GetWallThickness(slot), 10.0f);
    }
    EXPECT_EQ(infinite.GetWallThickness(2), 5.0f);
    EXPECT_EQ(infinite.GetWallThickness(0), 8.0f);
    EXPECT_EQ(tammel.GetWallHeights(0), std::pair(5.0f, -15.0f));
    EXPECT_EQ(rotation.GetWallHeights(1), std::pair(10.0f, 22.0f));
    // Kind 0's art depends on the objective; the boss's is a character.
    EXPECT_EQ(QuillaLevelBucketData(0).GetImage(0, 0, false).id, 0xABF3DBBDu);
    EXPECT_EQ(QuillaLevelBucketData(2).GetImage(0, 0, false).id, 0x53D7D5C7u);
    EXPECT_EQ(BossLevelBucketData().GetImage(1, 2, false).kind, BucketModelData::Image::eCharacter);
    // Offsets: only what a data class has is written.
    Vec2 back(1, 1), front(2, 2), effect(3, 3);
    // The three outputs start with different values, so one that was not written can be
    // recognised. This data has no front offset, and front keeps its (2, 2).
    tammel.GetOffsets(1, &back, &front, &effect);
    EXPECT_EQ(back, Vec2(0, -40));
    EXPECT_EQ(front, Vec2(2, 2));
    EXPECT_EQ(effect, Vec2(0, -19));
    rotation.GetOffsets(0, &back, &front, &effect);
    // The rotation data does have a front offset, so the value left over from the call before is
    // replaced.
    EXPECT_EQ(front, Vec2(10, -30));
}

// The highest screen y of the body's fixtures whose vertices lie left (or right) of the bucket's centre.
float TopOfSide(const PhysicsWorld& _world, const b2Body* _body, float _centreX, bool _left)
{
    // Screen y grows downwards, so the highest point is the smallest y. If no vertex lies on the
    // asked side, the result stays at 1e9 and the comparison in the test fails.
    float top = 1e9f;
    for (const b2Fixture* fixture = _body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
        // The cast is unchecked, so this may only be used on bodies made entirely of polygon
        // fixtures.
        const auto* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
        for (int32_t i = 0; i < polygon->m_count; ++i) {
            // Vertices are stored relative to the body. They go through the body's transform and
            // then the world's scale to become the screen pixels the tests are written in.
            const Vec2 p = _world.WorldToScreen(_body->GetWorldPoint(polygon->m_vertices[i]));
            // Picks vertices of the asked side. One exactly on the centre line counts as right.
            if ((p.x < _centreX) == _left)
                top = std::min(top, p.y);
        }
    }
    return top;
}

TEST(BucketBodies, AMirroredBucketSwapsItsWallHeights)
{
    PhysicsWorld world(false, kPhysicsScreenSize);
    const Vec2 centre(320.0f, 980.0f);
    const Engine::Rect rect{-70.0f, -50.0f, 70.0f, 50.0f};
    // 980 - 50 = 930, the upper edge of the bucket before any wall height is applied.
    const float top = centre.y + rect.minY;
    // Heights (5, -15), mirrored: left -15, right 5.
    ActorBucket collecting(new BucketCollectModel(new TammelLevelBucketData(), 1, 0, 0, centre, rect, true, 305, 304),
                           nullptr, &world);
    EXPECT_EQ(collecting.GetModel()->GetPointValue(), 100);
    const b2Body* walls = collecting.GetBorder()->GetSimulation()->GetBody();
    EXPECT_EQ(walls->GetFixtureList()->GetFilterData().categoryBits, PhysicsWorld::kCategoryBucketBorder);
    EXPECT_EQ(walls->GetFixtureList()->GetFilterData().maskBits, 0x2804);
    // Each wall's outer corner stands a pixel above its inner one.
    EXPECT_NEAR(TopOfSide(world, walls, centre.x, true), top + 15.0f - 1.0f, 1e-3f);
    // A positive height raises a wall and a negative one lowers it. Mirrored, the left wall ends
    // at 930 + 15 - 1 = 944 and the right one at 930 - 5 - 1 = 924.
    EXPECT_NEAR(TopOfSide(world, walls, centre.x, false), top - 5.0f - 1.0f, 1e-3f);
    ActorBucket bouncing(new BucketBounceModel(new TammelLevelBucketData(), 1, 2, 1, centre, rect, true, 306, -1),
                         nullptr, &world);
    EXPECT_EQ(bouncing.GetModel()->GetPointValue(), 500);
    // A bouncing bucket has no separate border body. Its own simulation body is the solid block,
    // so that one is measured instead.
    EXPECT_EQ(bouncing.GetBorder(), nullptr);
    const b2Body* block = bouncing.GetSimulation()->GetBody();
    EXPECT_NEAR(TopOfSide(world, block, centre.x, true), top + 10.0f, 1e-3f) << "slot 2 sinks (10, 10)";
    ActorBucket outer(new BucketBounceModel(new TammelLevelBucketData(), 1, 0, 1, centre, rect, true, 306, -1),
                      nullptr, &world);
    const b2Body* slope = outer.GetSimulation()->GetBody();
    // The solid block has the same data height at its sides but no extra pixel at the corner: 930
    // + 15 = 945 on the left and 930 - 5 = 925 on the right.
    EXPECT_NEAR(TopOfSide(world, slope, centre.x, true), top - 15.0f, 1e-3f);
    EXPECT_NEAR(TopOfSide(world, slope, centre.x, false), top + 5.0f, 1e-3f);
}

class BucketViewTest : public ::testing::Test {
protected:
    // FAIL returns from SetUp at once, so without a context the rig is never made and the test
    // body is skipped.
    void SetUp() override
    {
        if (Content::Testing::BundleAssets() == nullptr)
            FAIL() << "no offscreen GL context or content bundle: the GL tests need Mesa (scripts/install-deps)";
        Content::Testing::LoadBundlePack("Pigs_Classic");
        for (const char* pack : {"Objective_Boss", "Objective_ClearTop", "Objective_Critters", "Objective_Rotation"})
            Content::Testing::LoadBundlePack(pack);
        m_rig = std::make_unique<Testing::LevelRig>();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when there is no rig. The bubbles are cleared
        // while the row still exists, and the row goes before the rig it was built into.
        if (m_rig)
            m_rig->fallingBubbles.Clear();
        m_row.reset();
    }
    void MakeRow(int32_t _set)
    {
        m_row = std::make_unique<BucketRow>(kPhysicsScreenSize, &m_rig->layer, m_rig->scene.Get(), m_rig->scene.Get(),
                                            _set, _set == 0 ? 0 : 1);
    }
    static Vec3 Scale(const Engine::Node* _node) { return _node->GetTransform()->GetScale(); }
    static Vec2 Position(const Engine::Node* _node)
    {
        const Vec3& p = _node->GetTransform()->GetPosition();
        return Vec2(p.x, p.y);
    }

    std::unique_ptr<Testing::LevelRig> m_rig;
    // Declared after the rig so that it is destroyed first; it was built with pointers to the
    // rig's layer and scene.
    std::unique_ptr<BucketRow> m_row;
};

TEST_F(BucketViewTest, ABumpSwellsAndSinksTheBackImageOnceAndKeepsItsMirroring)
{
    MakeRow(1);
    ActorFallingBubble* bubble = m_rig->Drop(Vec2(320.0f, 300.0f), Bubble(1, 2), Vec2(320.0f, 300.0f));
    for (const int32_t index : {0, 1}) {
        auto* view = static_cast<BucketBounceView*>(m_row->GetBucket(index)->GetBucketView());
        Engine::Node* back = view->GetBackImage();
        ASSERT_NE(back, nullptr);
        // Mirroring is carried by the sign of the x scale. The bump has to multiply that sign, not
        // overwrite it.
        const float mirror = index == 0 ? -1.0f : 1.0f;
        EXPECT_EQ(Scale(back).x, mirror) << "the left bucket is flipped";
        const Vec2 offset = view->GetBackOffset();
        view->OnBubbleHit(bubble);
        view->Update(100);
        // This hit comes 100 ms into the bump and must be ignored. The next 25 ms then reach the
        // peak at 125 ms: scale 1.5 and 20 pixels down. A restart would leave the image only 25 ms
        // into a new bump.
        view->OnBubbleHit(bubble);
        view->Update(25);
        EXPECT_NEAR(Scale(back).x, 1.5f * mirror, 1e-4f) << "a hit 100 ms in does not restart it";
        EXPECT_NEAR(Scale(back).y, 1.5f, 1e-4f);
        EXPECT_NEAR(Position(back).y, offset.y + 20.0f, 1e-3f);
        // 100 + 25 + 125 = 250 ms is the whole bump. Scale and position must return exactly to
        // rest, so that repeated bumps do not make the image drift.
        view->Update(125);
        EXPECT_FALSE(view->IsBumping());
        EXPECT_EQ(Scale(back), Vec3(mirror, 1.0f, 1.0f));
        EXPECT_EQ(Position(back), offset);
        view->Update(10);
        view->OnBubbleHit(bubble);
        EXPECT_TRUE(view->IsBumping()) << "260 ms after the first: a new bump";
    }
}

TEST_F(BucketViewTest, BossPigsStandInWideBucketsLeaningOutwards)
{
    MakeRow(2);
    ASSERT_EQ(m_row->GetBucketCount(), 5);
    // Buckets 0 and 1 share one lean, 2 and 3 a smaller one, and 4 stands upright.
    const float lean[5] = {10.0f, 10.0f, 5.0f, 5.0f, 0.0f};
    for (int32_t i = 0; i < 5; ++i) {
        const ActorBucket* bucket = m_row->GetBucket(i);
        const Engine::Rect& rect = bucket->GetModel()->GetRect();
        // Five buckets of 128 fill the screen width of 640.
        EXPECT_EQ(rect.maxX - rect.minX, 128.0f);
        auto* view = static_cast<BucketBounceView*>(bucket->GetBucketView());
        ASSERT_NE(view->GetPigAnimations(), nullptr);
        // The boss set shows animated pigs in place of a back image, so code that uses
        // GetBackImage has to expect null here.
        EXPECT_EQ(view->GetBackImage(), nullptr);
        Engine::Node* root = view->GetAnimationRoot();
        EXPECT_EQ(root->GetParent(), view->GetBackPart());
        const Engine::Quaternion& rotation = root->GetTransform()->GetRotation();
        // The rotation is about z alone, so the angle is twice atan2(z, w). 57.29578 turns radians
        // into degrees.
        const float degrees = 2.0f * std::atan2(rotation.z, rotation.w) * 57.29578f;
        EXPECT_NEAR(degrees, lean[i], 1e-3f) << i;
        // Mirrored buckets lean the other way through their flipped root.
        EXPECT_EQ(Scale(root).x, bucket->GetModel()->IsMirrored() ? -1.0f : 1.0f) << i;
    }
}

TEST_F(BucketViewTest, RowsOfEachKindAndACueForOneBucket)
{
    for (int32_t set = 0; set < 6; ++set) {
        MakeRow(set);
        EXPECT_EQ(m_row->GetBucketCount(), set == 5 ? 3 : 5) << set;
        float left = 1e9f;
        float right = -1e9f;
        for (int32_t i = 0; i < m_row->GetBucketCount(); ++i) {
            const ActorBucket* bucket = m_row->GetBucket(i);
            const Engine::Rect& rect = bucket->GetModel()->GetRect();
            const Vec2 centre = bucket->GetModel()->GetPosition();
            // Whatever their height, the buckets of all sets stand on the same bottom line.
            EXPECT_FLOAT_EQ(centre.y + rect.maxY, BucketRow::kBottomY);
            // The outer edges are gathered over all buckets, so the check does not depend on the
            // order in which the row stores them.
            left = std::min(left, centre.x + rect.minX);
            right = std::max(right, centre.x + rect.maxX);
            EXPECT_EQ(bucket->GetModel()->IsBouncing(), set < 3);
        }
        EXPECT_FLOAT_EQ(left, 0.0f);
        // The row of three is wider than the screen and ends at 650; the rows of five end at 640.
        EXPECT_FLOAT_EQ(right, set == 5 ? 650.0f : 640.0f) << set;
        // Assigning a new row builds it before the old one is destroyed. Resetting first keeps two
        // rows from sharing the layer and scene.
        m_row.reset();
    }
    MakeRow(2);
    constexpr int32_t kHitCue = 6;
    for (int32_t i = 0; i < 5; ++i) {
        // One cue is meant for one bucket, whichever that is, so the loop counts how many pigs
        // play the cued group.
        m_row->Cue(kHitCue);
        int32_t reached = 0;
        for (int32_t b = 0; b < 5; ++b) {
            auto* view = static_cast<BucketBounceView*>(m_row->GetBucket(b)->GetBucketView());
            IAnimationGroupManager<Engine::FlashPlayerNode>* pig = view->GetPigAnimations()->GetImplementation();
            ASSERT_TRUE(pig->HasGroup(kHitCue));
            if (pig->GetCurrentGroup() == kHitCue) {
                ++reached;
                // Puts the reached pig back to group 0. Otherwise it could still be playing the
                // cue in the next round and be counted twice.
                view->GetPigAnimations()->PlayGroup(0, 0, 1);
            }
        }
        EXPECT_EQ(reached, 1);
    }
}

// The whole level at a tenth of its size, drawn through the offscreen view 60 pixels
// (600 level pixels) down: the five back images at the bottom of the screen.
TEST_F(BucketViewTest, AHeadlessFrameShowsTheFiveBackImagesAtTheirSlots)
{
    MakeRow(1);
    m_row->MoveFrontsToForeground();
    m_rig->Drop(Vec2(320.0f, 700.0f), Bubble(1, 2), Vec2(320.0f, 700.0f));
    for (int32_t i = 0; i < 10; ++i) {
        m_rig->Step(16);
        m_row->Update(16.0f);
    }
    Engine::SharedPtr<Engine::Node> view(new Engine::Node());
    view->AddChild(m_rig->scene.Get());
    m_rig->scene->SetScale(0.1f);
    // Scaled to a tenth and moved up by 60, a level point (x, y) lands on pixel (x / 10, y / 10 -
    // 60). For example (320, 980) becomes (32, 38).
    m_rig->scene->SetPosition(Vec2(0.0f, -60.0f));
    Content::Testing::DrawFrame(*view);
    for (int32_t i = 0; i < 5; ++i) {
        const ActorBucket* bucket = m_row->GetBucket(i);
        const Vec2 at = bucket->GetModel()->GetPosition() + bucket->GetBucketView()->GetBackOffset();
        const Engine::Colour pixel = Engine::Testing::ReadPixel(int(at.x * 0.1f), int(at.y * 0.1f - 60.0f));
        // The channels add up to at most 765; a sum above 60 is enough to tell an image from the
        // black background.
        EXPECT_GT(int(pixel.r) + pixel.g + pixel.b, 60) << "bucket " << i << " at " << at.x << "," << at.y;
    }
    // Pixel (5, 5) is level point (50, 650), above the buckets, so nothing may be drawn there.
    const Engine::Colour above = Engine::Testing::ReadPixel(5, 5);
    EXPECT_EQ(int(above.r) + above.g + above.b, 0);
    // The scene belongs to the rig and outlives this local view, so it is detached before the view
    // goes.
    view->RemoveChild(m_rig->scene.Get());
}

} // namespace
} // namespace Kelvane::Fizzgrove
