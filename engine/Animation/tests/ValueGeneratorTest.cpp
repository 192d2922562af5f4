/*
 * Tests the value generators, and the nodes that apply them to a parent, under a clock stepped by
 * hand. The fixture puts its own counter behind the frame clock, and Frame moves that counter and
 * ticks, so a test knows the exact frame time its generators advance by. Tests that read several
 * times without a new Frame rely on the advance made at each read. The node tests hang generators
 * below a driver node and run UpdateTree on the target before looking at its transform.
 */
#include "engine/Animation/ValueDrivers.h"
#include "engine/Animation/ValueGenerator.h"
#include "engine/Core/FrameClock.h"
#include "engine/Scenegraph/NodeTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kelvane::Engine {
namespace {

// Frames of a fixed length through the frame clock's tick source.
class FixedFrames : public ::testing::Test {
protected:
    static uint64_t Now() { return s_now; }
    void SetUp() override
    {
        // The first Tick only gives the clock a reading to measure from, so that a following
        // Frame(16) counts as 16 ms.
        ResetFrameClock();
        s_now = 1000;
        SetTickSource(Now);
        Tick();
    }
    void TearDown() override
    {
        // The clock is shared by the whole process; left in place, this source would hold later
        // tests on a counter that only Frame moves.
        SetTickSource(nullptr);
        ResetFrameClock();
    }
    static void Frame(uint64_t _ms)
    {
        s_now += _ms;
        Tick();
    }
    static inline uint64_t s_now = 0;
};

struct ModeCase {
    int32_t mode;
    float phase;
    float expected;
};

TEST_F(FixedFrames, ValueF32ModesGiveTheirFormulas)
{
    // With bounds 10 and 30 the waves swing by 10 around 20: sine at a quarter cycle gives 30,
    // cosine at a half gives 10. The unknown mode 42 gives 0.
    const ModeCase cases[] = {
        {kValueMidpoint, 0.3f, 20.0f}, {kValueFrom, 0.3f, 10.0f},  {kValueLinear, 0.25f, 15.0f},
        {kValueSine, 0.0f, 20.0f},     {kValueSine, 0.25f, 30.0f}, {kValueCosine, 0.5f, 10.0f},
        {42, 0.5f, 0.0f},
    };
    for (const ModeCase& c : cases) {
        ValueF32 value;
        value.m_mode = c.mode;
        value.m_phase = c.phase;
        value.m_from = 10.0f;
        value.m_to = 30.0f;
        EXPECT_NEAR(value.GetValue(), c.expected, 1e-4f) << "mode " << c.mode;
    }
    ValueF32 fresh;
    EXPECT_EQ(fresh.GetValue(), 0.0f);
}

TEST_F(FixedFrames, PerFramePhaseFollowsFrameTimeAndWrapsOnce)
{
    // The rate is per millisecond: 0.25 + 0.001 * 16 = 0.266.
    Frame(16);
    ValueF32 value;
    value.m_mode = kValueLinear;
    value.m_rate = 0.001f;
    value.m_phase = 0.25f;
    EXPECT_TRUE(value.Update());
    EXPECT_NEAR(value.m_phase, 0.266f, 1e-6f);

    // A step of 0.05 takes 0.99 to 1.04, and the wrap keeps the excess 0.04 instead of restarting
    // at 0.
    value.m_phase = 0.99f;
    value.m_rate = 0.05f / 16.0f;
    value.Update();
    EXPECT_NEAR(value.m_phase, 0.04f, 1e-5f);
}

TEST_F(FixedFrames, AccumulateWrapsPastTo)
{
    ValueF32 value;
    value.m_mode = kValueAccumulate;
    value.m_advancePolicy = kAdvancePerRead;
    value.m_rate = 3.0f;
    value.m_to = 10.0f;
    // The first read gives the start value unstepped. After 9 the sum is 12, which wraps by the
    // range of 10 to 2.
    for (float expected : {0.0f, 3.0f, 6.0f, 9.0f, 2.0f})
        EXPECT_EQ(value.GetValue(), expected);
}

TEST_F(FixedFrames, PulseRestsThenSwingsWholeCycles)
{
    Frame(16);
    ValueF32 value;
    value.m_mode = kValuePulse;
    value.m_rate = 0.01f;
    value.m_from = 2.0f;
    value.m_to = 6.0f;
    value.Reset(); // current starts at from
    value.m_pulse.pauseDuration = 100.0f;
    value.m_pulse.activeDuration = 100.0f;
    // No further Frame runs, so each read adds the same 16 ms: six reads make 96 ms, still inside
    // the pause of 100, and the seventh makes 112.
    for (int read = 1; read <= 7; ++read)
        EXPECT_EQ(value.GetValue(), 2.0f) << "resting read " << read;
    EXPECT_TRUE(value.m_pulse.pulseActive) << "the seventh step (112 ms) starts the swing";
    EXPECT_EQ(value.GetValue(), 2.0f);
    EXPECT_EQ(value.m_pulse.pulsePhase, 0.0f);
    float peak = 0.0f;
    int reads = 0;
    // The phase moves by 0.01 * 16 = 0.16 a read, so the seventh step reaches 1.12 and wraps. The
    // nearest step to the half cycle is 0.48, which is why the peak is only required to pass 5.9.
    // The limit of 100 keeps a swing that never ends from hanging the test.
    while (value.m_pulse.pulseActive && reads < 100) {
        peak = std::max(peak, value.GetValue());
        ++reads;
    }
    EXPECT_GT(peak, 5.9f);
    EXPECT_LE(peak, 6.0f);
    // Active past 100 ms, the swing ends at the wrap of its first whole cycle.
    EXPECT_EQ(reads, 7);
}

TEST_F(FixedFrames, RandomDrawsLieBetweenTheBoundsInEitherOrder)
{
    ValueF32 value;
    value.m_mode = kValueRandom;
    value.m_from = 5.0f;
    value.m_to = 1.0f;
    for (int i = 0; i < 200; ++i) {
        const float v = value.GetValue();
        EXPECT_GE(v, 1.0f);
        EXPECT_LT(v, 5.0f);
    }
}

TEST_F(FixedFrames, VectorValueStartsAtFromAndDrivesTheParentsScale)
{
    ValueVec3 value;
    value.m_mode = kValueAccumulate;
    // A stale current value, which the first read must replace with m_from.
    value.m_current = Vec3(9.0f, 9.0f, 9.0f);
    value.m_from = Vec3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(value.GetValue(), Vec3(1.0f, 2.0f, 3.0f));

    SharedPtr<Node> target(new Node());
    auto* scaler = new NodeScalerVec();
    auto* scale = new ValueVec3();
    scale->m_mode = kValueLinear;
    scale->m_from = Vec3(1.0f, 1.0f, 1.0f);
    scale->m_to = Vec3(2.0f, 3.0f, 1.0f);
    scale->m_phase = 0.5f;
    scale->m_advancePolicy = 0; // never advances
    scaler->AddChild(scale);
    target->AddChild(scaler);
    // The driver writes to its parent, not to itself: half-way between the bounds, y is 1 + 0.5 *
    // (3 - 1) = 2.
    target->UpdateTree();
    EXPECT_EQ(target->GetTransform()->GetScale(), Vec3(1.5f, 2.0f, 1.0f));
}

TEST_F(FixedFrames, RotatorTurnsItsParentAboutZ)
{
    SharedPtr<Node> target(new Node());
    auto* rotator = new NodeRotator();
    auto* angle = new ValueF32();
    angle->m_from = 90.0f;
    rotator->AddChild(angle);
    target->AddChild(rotator);
    target->UpdateTree();
    const Quaternion& q = target->GetTransform()->GetRotation();
    // A quaternion holds half the angle, so 90 degrees appear as the sine and cosine of 45
    // degrees, a quarter of pi.
    EXPECT_NEAR(q.z, std::sin(0.25f * 3.1415927f), 1e-5f);
    EXPECT_NEAR(q.w, std::cos(0.25f * 3.1415927f), 1e-5f);
}

TEST_F(FixedFrames, PolarVectorReadsAngleAndRadius)
{
    SharedPtr<ValueVec2> vector(new ValueVec2());
    auto* angle = new ValueF32();
    angle->m_from = 90.0f;
    auto* radius = new ValueF32();
    radius->m_from = 2.0f;
    // The order of the children matters: the first is x or the angle in degrees, the second is y
    // or the radius.
    vector->AddChild(angle);
    vector->AddChild(radius);
    EXPECT_EQ(vector->GetValue(), Vec2(90.0f, 2.0f));
    vector->m_polar = true;
    const Vec2 polar = vector->GetValue();
    EXPECT_NEAR(polar.x, 0.0f, 1e-5f);
    EXPECT_NEAR(polar.y, 2.0f, 1e-5f);

    SharedPtr<ValueVec2> childless(new ValueVec2());
    EXPECT_EQ(childless->GetValue(), Vec2(0.0f, 0.0f));
}

TEST_F(FixedFrames, CloneCopiesSettingsAndRestsThePulse)
{
    ValueF32 value;
    value.SetValueName("wobble");
    value.m_mode = kValuePulse;
    value.m_rate = 0.003f;
    value.m_to = 20.0f;
    // Set so that a clone copying the running state along with the settings would fail the last
    // check.
    value.m_pulse.pulseActive = true;
    SharedPtr<Object> copy(value.Clone());
    auto* clone = static_cast<ValueF32*>(copy.Get());
    EXPECT_EQ(clone->GetName(), "wobble");
    EXPECT_EQ(clone->m_rate, 0.003f);
    EXPECT_EQ(clone->m_to, 20.0f);
    EXPECT_FALSE(clone->m_pulse.pulseActive);
}

} // namespace
} // namespace Kelvane::Engine
