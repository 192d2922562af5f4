/*
 * Drives the frame clock from a hand-set millisecond counter, so that every delta can be stated
 * exactly. Clock state and tick source are process-wide, so the fixture resets them around each
 * test; one last test runs without the fixture on the platform clock.
 */
#include "engine/Core/FrameClock.h"

#include <gtest/gtest.h>

using namespace Kelvane::Engine;

namespace {
uint64_t s_now = 0;
uint64_t TestClock() { return s_now; }

class FrameClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFrameClock();
        // A start other than 0 shows that the first Tick does not return the clock's absolute
        // value.
        s_now = 5000;
        SetTickSource(&TestClock);
    }
    void TearDown() override
    {
        // Without this, later tests would go on reading s_now.
        SetTickSource(nullptr);
        ResetFrameClock();
    }
};
} // namespace

TEST_F(FrameClock, FirstFrameIsZeroAfterTheDefaultSixteen)
{
    EXPECT_EQ(GetFrameDelta(), 16.0f);
    EXPECT_EQ(Tick(), 0.0f);
    EXPECT_EQ(GetFrameDelta(), 0.0f);
    s_now += 17;
    EXPECT_EQ(Tick(), 17.0f);
    EXPECT_EQ(GetFrameDelta(), 17.0f);
}

TEST_F(FrameClock, StallsAreClampedAndTheTimeBeyondIsLost)
{
    Tick();
    s_now += 2000;
    EXPECT_EQ(Tick(), 100.0f);
    s_now += 16;
    EXPECT_EQ(Tick(), 16.0f); // nothing carried over
    SetMaxFrameDelta(50);
    s_now += 2000;
    EXPECT_EQ(Tick(), 50.0f);
    s_now += 50;
    EXPECT_EQ(Tick(), 50.0f);
}

TEST_F(FrameClock, ResumesAfterAPauseWithOneClampedFrame)
{
    Tick();
    for (int frame = 0; frame < 3; ++frame) {
        s_now += 16;
        EXPECT_EQ(Tick(), 16.0f);
    }
    s_now += 60 * 1000; // the application was inactive: no frames
    EXPECT_EQ(Tick(), 100.0f);
    s_now += 33;
    EXPECT_EQ(Tick(), 33.0f);
    s_now -= 10; // a clock that steps back gives a clamped frame, not a negative one
    EXPECT_EQ(Tick(), 100.0f);
}

TEST_F(FrameClock, TargetFrameRateStoresThePeriod)
{
    EXPECT_EQ(GetTargetFramePeriod(), 16u);
    SetTargetFrameRate(30);
    // 1000 / 30 is 33.3, cut to whole milliseconds.
    EXPECT_EQ(GetTargetFramePeriod(), 33u);
    SetTargetFrameRate(0);
    EXPECT_EQ(GetTargetFramePeriod(), 0u);
}

TEST(FrameClockSystem, ReadsTheMonotonicClockByDefault)
{
    ResetFrameClock();
    const uint64_t first = Platform::GetTickMs();
    EXPECT_GE(Platform::GetTickMs(), first);
    Tick();
    // The default clamp makes this bound hold on a slow machine too.
    EXPECT_LE(Tick(), 100.0f);
    ResetFrameClock();
}
