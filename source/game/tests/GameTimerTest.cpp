/*
 * Checks a timer that counts up or down by the milliseconds passed to Update and signals the end
 * of a countdown. A countdown ends as soon as less than one whole second is left, not at zero, and
 * then stops itself so the signal comes once. Pausing, clearing the pause and starting are
 * separate steps, and time moves again only after the last two.
 */
#include "source/game/GameTimer.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

// Records each expiry with its dt.
struct ExpiryLog {
    std::vector<uint32_t> expiries;
    void OnExpired(uint32_t _dtMs) { expiries.push_back(_dtMs); }
};

class GameTimerTest : public ::testing::Test {
protected:
    void Listen(GameTimer& _timer) { _timer.m_expired.Connect({&m_log, &ExpiryLog::OnExpired}); }

    ExpiryLog m_log;
};

TEST_F(GameTimerTest, CountdownExpiresWhenTheLastWholeSecondIsGone)
{
    GameTimer timer(GameTimer::kCountDown);
    // 312 frames of 16 ms and one of 7 take 4999 ms off, leaving exactly 1000, which still counts
    // as a second. One more millisecond leaves 999, and the timer expires with that update's dt of
    // 1.
    timer.SetTime(5999);
    timer.Start();
    Listen(timer);
    for (int frame = 0; frame < 312; ++frame) // 4992 ms
        timer.Update(16);
    timer.Update(7);
    EXPECT_TRUE(m_log.expiries.empty());
    EXPECT_EQ(timer.GetTime(), 1000u);
    timer.Update(1);
    EXPECT_EQ(m_log.expiries, std::vector<uint32_t>{1});
    EXPECT_EQ(timer.GetTime(), 999u);
    EXPECT_FALSE(timer.IsRunning());
    // The expired timer has stopped, so this update neither signals again nor lowers the time.
    timer.Update(16);
    EXPECT_EQ(m_log.expiries.size(), 1u);
}

TEST_F(GameTimerTest, OverrunAndZeroExpireOnceAtZero)
{
    // A timer set to 0 expires on its first update. From 1500, a step of 2000 has to stop at 0,
    // since the unsigned time would otherwise wrap to a huge value.
    for (const uint32_t start : {0u, 1500u}) {
        m_log.expiries.clear();
        GameTimer timer(GameTimer::kCountDown);
        timer.SetTime(start);
        timer.Start();
        Listen(timer);
        timer.Update(2000);
        timer.Update(2000);
        EXPECT_EQ(timer.GetTime(), 0u);
        EXPECT_EQ(m_log.expiries, std::vector<uint32_t>{2000}) << start;
    }
}

TEST_F(GameTimerTest, PauseHoldsUntilClearedAndStarted)
{
    GameTimer timer(GameTimer::kCountUp);
    timer.Start();
    timer.Update(100);
    timer.Pause();
    // Starting while paused has no effect, and it is not remembered: clearing the pause below
    // leaves the time at 100 until a new Start.
    timer.Start();
    timer.Update(100);
    EXPECT_EQ(timer.GetTime(), 100u);
    timer.ClearPause();
    timer.Update(100);
    EXPECT_EQ(timer.GetTime(), 100u);
    timer.Start();
    timer.Update(100);
    EXPECT_EQ(timer.GetTime(), 200u);
    timer.Stop();
    timer.Update(100);
    EXPECT_EQ(timer.GetTime(), 200u);
}

TEST_F(GameTimerTest, OtherDirectionsNeverAdvance)
{
    // 2 is neither counting direction; a countdown from 3000 would have expired within the 5000
    // below.
    GameTimer timer(2);
    timer.SetTime(3000);
    timer.Start();
    Listen(timer);
    timer.Update(5000);
    EXPECT_EQ(timer.GetTime(), 3000u);
    EXPECT_TRUE(m_log.expiries.empty());
}

} // namespace
} // namespace Kelvane::Fizzgrove
