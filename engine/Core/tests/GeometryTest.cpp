/*
 * Covers straight lines, motion helpers, the random generators and packed colours. Most expected
 * figures can be worked out by hand; the generator is held to the known Mersenne Twister output,
 * because replayed sequences depend on every draw. The C library's random state and the cosmetic
 * binding are shared by the whole process, so those tests seed and unbind explicitly.
 */
#include "engine/Core/Colour.h"
#include "engine/Core/Motion.h"
#include "engine/Core/Random.h"
#include "engine/Core/StraightLine.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

using namespace Kelvane::Engine;

TEST(StraightLine, MeasuresAndSamplesTheSegment)
{
    const StraightLine line(Vec2(1, 1), Vec2(4, 7));
    EXPECT_EQ(line.GetVector(), Vec2(3, 6));
    EXPECT_FLOAT_EQ(line.GetLength(), std::sqrt(45.0f));
    EXPECT_EQ(line.GetMidPoint(), Vec2(2.5f, 4));
    EXPECT_FLOAT_EQ(line.GetSlope(), 2.0f);
    // The line passes through (1, 1) with slope 6 / 3 = 2, so it meets the y axis at 1 - 2 * 1 =
    // -1.
    EXPECT_FLOAT_EQ(line.GetIntercept(), -1.0f);
    EXPECT_EQ(line.GetPointAtX(3), Vec2(3, 5));
    EXPECT_EQ(line.GetPointAtY(5), Vec2(3, 5));
    // The line supplies just the direction and the distance starts at the point passed in, so its
    // full length from (0, 0) ends at (3, 6) and not at (4, 7).
    const Vec2 along = line.GetPointAtDistance(Vec2(0, 0), std::sqrt(45.0f));
    EXPECT_NEAR(along.x, 3.0f, 1e-5f);
    EXPECT_NEAR(along.y, 6.0f, 1e-5f);
    EXPECT_TRUE(line == StraightLine(Vec2(1, 1), Vec2(4, 7)));
    EXPECT_EQ(StraightLine().GetEnd(), Vec2(0, 0));
    // Both ends coincide, so the direction is 0 / 0 and comes out as NaN.
    EXPECT_TRUE(std::isnan(StraightLine().GetDirection().x));
}

TEST(StraightLine, VerticalLinesAndRotation)
{
    const StraightLine vertical(Vec2(2, 0), Vec2(2, 5));
    EXPECT_EQ(vertical.GetSlope(), FLT_MAX);
    const Quaternion expected(Vec3(0, 0, -1), 1.5707964f);
    EXPECT_FALSE(vertical.GetRotation(0) != expected);
    // A line and its reverse give the same angle.
    const StraightLine diagonal(Vec2(0, 0), Vec2(1, 1));
    const StraightLine reversed(Vec2(1, 1), Vec2(0, 0));
    EXPECT_FALSE(diagonal.GetRotation(0.1f) != reversed.GetRotation(0.1f));
    // The slope 1 is an angle of pi / 4. A quaternion stores the sine of half of it, pi / 8, and
    // the sign is negative because the axis points along -z.
    EXPECT_NEAR(diagonal.GetRotation(0).z, -std::sin(std::numbers::pi_v<float> / 8), 1e-6f);
}

TEST(MotionHelpers, StoppingPositionAndApproach)
{
    // Speed drops before each move: from 10 with a deceleration of 2 the body covers 8 + 6 + 4 + 2
    // = 20, and from 5 it covers 3 + 1 = 4. The continuous formula would give 25 for the first.
    EXPECT_FLOAT_EQ(Math::GetStoppingPosition(0, 10, 2), 20.0f);
    EXPECT_FLOAT_EQ(Math::GetStoppingPosition(0, 5, 2), 4.0f);
    EXPECT_FLOAT_EQ(Math::GetStoppingPosition(7, 0, 2), 7.0f);
    EXPECT_FLOAT_EQ(Math::GetApproachAcceleration(0, 1, 0, 5), 1.0f);
    EXPECT_FLOAT_EQ(Math::GetApproachAcceleration(10, 0, 0, 5), -5.0f);
    EXPECT_FLOAT_EQ(Math::GetApproachAcceleration(0, 100, 20, 5), 5.0f);
    // From speed 20, braking by 5 takes 15 + 10 + 5 = 30, exactly the distance left, so braking
    // must begin now. With the target at 100 there is still room to speed up.
    EXPECT_FLOAT_EQ(Math::GetApproachAcceleration(0, 30, 20, 5), -5.0f);
    EXPECT_FLOAT_EQ(Math::GetApproachAcceleration(0, 100, -3, 5), 5.0f);

    // Driven step by step, the body comes to rest on the target.
    float position = 0, velocity = 0;
    for (int step = 0; step < 200; ++step) {
        // Velocity changes before position, the same order that the stopping distance assumes;
        // swapping the two lines would overshoot.
        velocity += Math::GetApproachAcceleration(position, 137.0f, velocity, 2.0f);
        position += velocity;
    }
    EXPECT_NEAR(position, 137.0f, 1e-3f);
    EXPECT_NEAR(velocity, 0.0f, 1e-3f);
}

TEST(RandomGenerator, FollowsTheMersenneTwisterSequence)
{
    RandomGenerator standard(5489);
    const uint32_t first[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u, 4161255391u};
    for (uint32_t expected : first)
        EXPECT_EQ(standard.Next(), expected);
    RandomGenerator ten(5489);
    // Draws 9999 values, so the next one is the ten-thousandth, the usual check value for this
    // generator with seed 5489.
    for (int i = 1; i < 10000; ++i)
        ten.Next();
    EXPECT_EQ(ten.Next(), 4123659995u);

    // Masked to two bits, drawn again at 3: 0, 2, 2, 1, 0, (3 rejected) 1.
    RandomGenerator ranged(5489);
    // These follow from the words listed above: 3499211612 leaves 0 modulo 4, 581869302 leaves 2,
    // and the sixth, 4161255391, leaves 3 and is drawn again.
    const int32_t expected[] = {0, 2, 2, 1, 0, 1};
    for (int32_t value : expected)
        EXPECT_EQ(RandomRange(ranged, 0, 2), value);
    EXPECT_EQ(ranged.GetSeed(), 5489);
}

TEST(RandomGenerator, SameSeedsAndCopiesContinueAlike)
{
    RandomGenerator a(-17), b(-17);
    for (int i = 0; i < 5; ++i)
        a.Next();
    // The copy takes over the position in the sequence as well as the seed: it continues after the
    // five draws already made.
    RandomGenerator copy = a;
    for (int i = 0; i < 100; ++i) {
        const int32_t value = RandomRange(a, -3, 9);
        EXPECT_EQ(RandomRange(copy, -3, 9), value);
        EXPECT_GE(value, -3);
        EXPECT_LE(value, 9);
    }
    for (int i = 0; i < 5; ++i)
        b.Next();
    EXPECT_EQ(RandomRange(b, 4, 4), 4);
    b.Seed(-17);
    RandomGenerator fresh(-17);
    EXPECT_EQ(b.Next(), fresh.Next());
    RandomGenerator wide(1);
    // The width of this range does not fit a signed 32-bit integer. The call has to finish without
    // trapping; its value is not checked.
    RandomRange(wide, INT32_MIN, INT32_MAX);
}

TEST(RandomRange, CLibraryFormExcludesTheMaximum)
{
    std::srand(7);
    const int first = std::rand();
    std::srand(7);
    EXPECT_EQ(RandomRange(3, 3), 3);
    EXPECT_EQ(RandomRange(10, 20), 10 + first % 10); // the equal case drew nothing
    for (int i = 0; i < 200; ++i) {
        const int32_t value = RandomRange(0, 2);
        EXPECT_TRUE(value == 0 || value == 1);
    }
    RandomRange(INT32_MIN, INT32_MAX);
}

TEST(CosmeticRandom, LeavesTheRulesStreamAloneAndFollowsItsBoundGenerator)
{
    SeedRandom(9);
    EXPECT_EQ(GetRandomSeed(), 9u);
    const int first = std::rand();
    RandomGenerator looks(9);
    BindCosmeticRandom(&looks);
    // Puts rand back to where first was drawn, so a cosmetic draw that used rand would show in the
    // comparison below.
    SeedRandom(9);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 50; ++i)
        drawn.push_back(CosmeticRandomRange(0, 360));
    EXPECT_EQ(std::rand(), first); // fifty cosmetic draws, rand not moved

    RandomGenerator again(9);
    BindCosmeticRandom(&again);
    for (int32_t value : drawn)
        EXPECT_EQ(CosmeticRandomRange(0, 360), value);

    // rand's bounds: the maximum never comes; a reversed pair adds a remainder to the minimum.
    for (int i = 0; i < 200; ++i) {
        const int32_t up = CosmeticRandomRange(0, 2);
        EXPECT_TRUE(up == 0 || up == 1);
        // The divisor is 3 - 5 = -2, and a non-negative draw leaves a remainder of 0 or 1, hence 5
        // or 6.
        const int32_t reversed = CosmeticRandomRange(5, 3);
        EXPECT_TRUE(reversed == 5 || reversed == 6);
    }
    EXPECT_EQ(CosmeticRandomRange(3, 3), 3);
    UnbindCosmeticRandom(&looks); // no longer the bound one: the binding stays
    RandomGenerator copy = again;
    // The cosmetic form excludes its maximum and the generator form includes it, so 1000 here
    // matches 999 there.
    EXPECT_EQ(CosmeticRandomRange(0, 1000), RandomRange(copy, 0, 999));
    // The bound generator is a local, so it must be unbound before the test returns. The draw
    // after it runs with no generator bound.
    UnbindCosmeticRandom(&again);
    CosmeticRandomRange(INT32_MIN, INT32_MAX);
}

TEST(Colour, BytesFromFloatsAndPacking)
{
    const Colour white(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(white.GetPacked(), 0xFFFFFFFFu);
    const Colour halfRed(1.0f, 0.0f, 0.0f, 0.5f);
    // The cast on the first argument selects the constructor that takes bytes. Half of 255 is
    // 127.5, cut to 127.
    EXPECT_EQ(halfRed, Colour(uint8_t(255), 0, 0, 127));
    EXPECT_EQ(halfRed.GetPacked() >> 24, 127u);
    // Red sits in the lowest byte and alpha in the highest.
    EXPECT_EQ(Colour(0x80402010u), Colour(uint8_t(0x10), 0x20, 0x40, 0x80));
    EXPECT_EQ(Colour(uint8_t(1), 2, 3).a, 255);
    EXPECT_FLOAT_EQ(white.GetA(), 1.0f);
    EXPECT_FLOAT_EQ(Colour(uint8_t(0), 0, 0, 0).GetA(), 0.0f);
    // 200 * 2 = 400 is held at 255, and alpha is not scaled.
    EXPECT_EQ(Colour(uint8_t(200), 100, 0, 10).Scaled(2.0f), Colour(uint8_t(255), 200, 0, 10));
    EXPECT_NE(Colour(uint8_t(1), 2, 3, 4), Colour(uint8_t(1), 2, 3, 5));
    Colour(NAN, INFINITY, -1e30f, 2.0f); // out-of-range channels do not trap
}
