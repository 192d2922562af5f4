/*
 * Checks the sweep of a moving circle against a segment and against another circle, and the signed
 * distance of a point from a line. Distances are measured along a unit direction from the start to
 * where the circle's centre stands at contact. The expected values follow from the geometry of
 * each case.
 */
#include "source/game/base/GameHelper.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Vec2;

// One sweep and its expected outcome; distance and contact are compared only when a hit is
// expected.
struct SegmentCase {
    const char* name;
    Vec2 origin;
    Vec2 direction;
    float radius;
    Vec2 a;
    Vec2 b;
    bool hit;
    float distance;
    GameHelper::eSweepContact contact;
};

// A horizontal wall at y 10 from x -5 to 5, approached from below unless stated.
TEST(SweptCircle, AgainstASegmentFindsTheFaceOrTheNearerEnd)
{
    const Vec2 up(0.0f, 1.0f);
    // With radius 1 the centre stops at y 9 on the face, or at 11 from the far side, so both
    // travel 9. At x 5.5 the centre passes half a unit beyond the end, and contact comes sqrt(1 -
    // 0.25) = 0.8660254 short of y 10. At x 7 the gap of 2 exceeds the radius. Starting at y 9.5
    // already overlaps the wall, and the distance is 0, not negative.
    const SegmentCase cases[] = {
        {"straight at the face", {0, 0}, up, 1.0f, {-5, 10}, {5, 10}, true, 9.0f, GameHelper::eSweepContact_Face},
        {"from the far side", {0, 20}, {0, -1}, 1.0f, {-5, 10}, {5, 10}, true, 9.0f,
         GameHelper::eSweepContact_Face},
        {"past the first end, grazing it", {-5.5f, 0}, up, 1.0f, {-5, 10}, {5, 10}, true,
         10.0f - 0.8660254f, GameHelper::eSweepContact_FirstEnd},
        {"past the second end", {5.5f, 0}, up, 1.0f, {-5, 10}, {5, 10}, true, 10.0f - 0.8660254f,
         GameHelper::eSweepContact_SecondEnd},
        {"wide of both ends", {7.0f, 0}, up, 1.0f, {-5, 10}, {5, 10}, false, 0.0f, GameHelper::eSweepContact_None},
        {"parallel", {0, 0}, {1, 0}, 1.0f, {-5, 10}, {5, 10}, false, 0.0f, GameHelper::eSweepContact_None},
        {"moving away from the face it rests on", {0, 9}, {0, -1}, 1.0f, {-5, 10}, {5, 10}, false, 0.0f,
         GameHelper::eSweepContact_None},
        {"already touching while approaching", {0, 9.5f}, up, 1.0f, {-5, 10}, {5, 10}, true, 0.0f,
         GameHelper::eSweepContact_Face},
    };
    for (const SegmentCase& c : cases) {
        const GameHelper::SweepHit hit = GameHelper::SweepCircleAgainstSegment(c.origin, c.direction, c.radius, c.a, c.b);
        EXPECT_EQ(hit.hit, c.hit) << c.name;
        // A wrong hit flag has been reported by the line above; comparing the distance of a miss
        // would only add noise.
        if (!c.hit || !hit.hit)
            continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
        EXPECT_EQ(hit.contact, c.contact) << c.name;
    }
}

TEST(SweptCircle, AgainstACircleTakesTheSmallerNonNegativeRootOrForTheInnerTestTheSmaller)
{
    const Vec2 up(0.0f, 1.0f);
    // Radius sum 3, centre 10 ahead: touches at 7, leaves at 13.
    GameHelper::SweepHit hit = GameHelper::SweepCircleAgainstCircle({0, 0}, up, 1.0f, {0, 10}, 2.0f, false);
    ASSERT_TRUE(hit.hit);
    EXPECT_NEAR(hit.distance, 7.0f, 1e-5f);
    // Starting inside: the exit ahead, or the entry behind for the inner test.
    hit = GameHelper::SweepCircleAgainstCircle({0, 9}, up, 1.0f, {0, 10}, 2.0f, false);
    // From y 9 the touching points at 7 and 13 lie 2 behind and 4 ahead. The ordinary test takes
    // the 4, and the inner test below takes the -2.
    ASSERT_TRUE(hit.hit);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-5f);
    hit = GameHelper::SweepCircleAgainstCircle({0, 9}, up, 1.0f, {0, 10}, 2.0f, true);
    ASSERT_TRUE(hit.hit);
    EXPECT_NEAR(hit.distance, -2.0f, 1e-5f);
    // From y 20 both roots are behind, at -13 and -7, so there is no hit. In the next line the
    // path passes 4 from the centre, more than the radius sum of 3, and never touches.
    EXPECT_FALSE(GameHelper::SweepCircleAgainstCircle({0, 20}, up, 1.0f, {0, 10}, 2.0f, false).hit);
    EXPECT_FALSE(GameHelper::SweepCircleAgainstCircle({4, 0}, up, 1.0f, {0, 10}, 2.0f, false).hit);
}

TEST(SweptCircle, PerpendicularOffsetIsSignedByTheSide)
{
    EXPECT_FLOAT_EQ(GameHelper::PerpendicularOffset({0, 3}, {-1, 0}, {1, 0}), 3.0f);
    EXPECT_FLOAT_EQ(GameHelper::PerpendicularOffset({0, -3}, {-1, 0}, {1, 0}), -3.0f);
    // The point lies beyond both given points yet has offset 0, so the distance is to the endless
    // line, not to a segment.
    EXPECT_FLOAT_EQ(GameHelper::PerpendicularOffset({7, 0}, {-1, 0}, {1, 0}), 0.0f);
}

} // namespace
} // namespace Kelvane::Fizzgrove
