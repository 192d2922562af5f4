/*
 * Drives zcs::Timer through the default event processor in quarter-second steps, so the tests need
 * not wait for real time. The fixture's default callback records a simulated clock at each firing;
 * tests start, stop or restart the timer, advance time and then check how many firings came and
 * when.
 */
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "zcs/core/Timer.h"

#include <gtest/gtest.h>

namespace {

constexpr float kStep = 0.25f;

// Drives the default processor in quarter seconds for the given time.
void runFor(float _seconds)
{
    for (float passed = 0; passed < _seconds; passed += kStep)
        lang::event::EventProcessor::updateDefault(kStep);
}

class TimerTest : public ::testing::Test {
protected:
    TimerTest()
    {
        m_timer.setCallback([this] { m_firings.push_back(m_clock); });
    }

    // Steps time and notes when the callback ran.
    void advance(float _seconds)
    {
        for (float passed = 0; passed < _seconds; passed += kStep) {
            // The clock moves before the update, so a firing is stamped with the end of its step:
            // one in the eighth step reads 2.0.
            m_clock += kStep;
            lang::event::EventProcessor::updateDefault(kStep);
        }
    }

    zcs::Timer m_timer;
    float m_clock = 0;
    std::vector<float> m_firings;
};

TEST_F(TimerTest, FiresOnceAfterItsDelay)
{
    m_timer.start(2);
    EXPECT_TRUE(m_timer.isRunning());
    advance(5);
    ASSERT_EQ(m_firings.size(), 1u);
    EXPECT_GE(m_firings[0], 2.0f);
    EXPECT_LE(m_firings[0], 2.5f);
    EXPECT_FALSE(m_timer.isRunning());
}

TEST_F(TimerTest, StopPreventsTheQueuedFiring)
{
    m_timer.start(2);
    advance(1);
    m_timer.stop();
    EXPECT_FALSE(m_timer.isRunning());
    advance(5);
    EXPECT_TRUE(m_firings.empty());
}

TEST_F(TimerTest, StartingAgainRestartsTheDelay)
{
    m_timer.start(2);
    advance(1);
    m_timer.start(2);
    advance(5);
    ASSERT_EQ(m_firings.size(), 1u);
    // The second start came at clock 1, so 1 + 2 makes 3 the earliest time; a firing near 2 would
    // belong to the first start.
    EXPECT_GE(m_firings[0], 3.0f);
    EXPECT_LE(m_firings[0], 3.5f);
}

TEST_F(TimerTest, ACallbackMayStartItsOwnTimerAgain)
{
    int firings = 0;
    m_timer.setCallback([&] {
        EXPECT_FALSE(m_timer.isRunning());
        if (++firings < 3)
            m_timer.start(1);
    });
    m_timer.start(1);
    runFor(10);
    EXPECT_EQ(firings, 3);
}

} // namespace
