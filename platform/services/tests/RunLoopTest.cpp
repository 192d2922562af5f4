/*
 * Checks the main run loop on a manual clock that starts at 100, so timers fire without real
 * waiting. The loop is one object for the whole process, and whatever a test leaves in it reaches
 * the next one. Each test therefore cancels its unfired timers and removes its pumps and wake
 * handler. Calls that capture test locals must run or be cancelled within the test body, since
 * TearDown drains after those locals are gone.
 */
#include "platform/services/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace Kelvane::Platform {
namespace {

class RunLoopTest : public ::testing::Test
{
protected:
    void SetUp() override { RunLoop::Main().UseManualClock(100.0); }
    void TearDown() override
    {
        RunLoop::Main().Drain();
        RunLoop::Main().UseManualClock(std::nullopt);
    }
    RunLoop& m_loop = RunLoop::Main();
};

TEST_F(RunLoopTest, PostedCallsFromOtherThreadsRunInOrderOnTheMainThread)
{
    std::string order;
    std::thread([&] {
        EXPECT_FALSE(RunLoop::IsMainThread());
        m_loop.Post([&] { order += RunLoop::IsMainThread() ? "a" : "?"; });
        m_loop.Post([&] { order += "b"; });
    }).join();
    EXPECT_EQ(order, "");
    m_loop.Drain();
    EXPECT_EQ(order, "ab");
}

// A host asleep until its next frame learns of posted work at once, and of the next timer before
// it goes to sleep.
TEST_F(RunLoopTest, PostsCallTheWakeHandlerAndTheNextTimerDueIsKnown)
{
    // Atomic because the handler runs on whichever thread posts.
    std::atomic<int> wakes = 0;
    m_loop.SetWakeHandler([&] { ++wakes; });
    std::thread([&] { m_loop.Post([] {}); }).join();
    EXPECT_EQ(wakes, 1);
    m_loop.SetWakeHandler(nullptr);
    m_loop.Post([] {});
    EXPECT_EQ(wakes, 1);

    EXPECT_FALSE(m_loop.SecondsUntilNextTimer().has_value());
    const RunLoop::TimerId late = m_loop.AddTimer(5.0, false, [] {});
    const RunLoop::TimerId soon = m_loop.AddTimer(2.0, true, [] {});
    EXPECT_DOUBLE_EQ(m_loop.SecondsUntilNextTimer().value(), 2.0);
    // The clock goes from 100 to 103; the repeating timer fires at 102 and is next due at 104, 1
    // second away.
    m_loop.AdvanceClock(3.0); // the repeating one is due again at 4
    EXPECT_DOUBLE_EQ(m_loop.SecondsUntilNextTimer().value(), 1.0);
    m_loop.CancelTimer(soon);
    // Setting the clock, unlike advancing it, fires nothing, so the timer due at 105 is still
    // waiting at 106.
    m_loop.UseManualClock(106.0);
    EXPECT_DOUBLE_EQ(m_loop.SecondsUntilNextTimer().value(), 0.0) << "an overdue timer is due now";
    m_loop.CancelTimer(late);
}

TEST_F(RunLoopTest, TimersFireAtTheirOwnTimesWhileTheManualClockMoves)
{
    std::string fired;
    const RunLoop::TimerId repeating = m_loop.AddTimer(0.1, true, [&] { fired += "r"; });
    m_loop.AddTimer(0.25, false, [&] { fired += "o"; });
    const RunLoop::TimerId cancelled = m_loop.AddTimer(0.05, false, [&] { fired += "x"; });
    m_loop.CancelTimer(cancelled);
    // The repeating timer fires at 100.1, 100.2 and 100.3 and the single one at 100.25, hence
    // "rror".
    m_loop.AdvanceClock(0.35);
    EXPECT_EQ(fired, "rror");
    EXPECT_DOUBLE_EQ(m_loop.Now(), 100.35);
    m_loop.CancelTimer(repeating);
    m_loop.AdvanceClock(1.0);
    EXPECT_EQ(fired, "rror");
}

TEST_F(RunLoopTest, ATimerMayCancelItselfAndAddAnother)
{
    int calls = 0;
    RunLoop::TimerId self = 0;
    // The call captures self by reference because the id is known only once AddTimer returns. It
    // fires at 101 and adds a timer for 102, giving 1 + 10 = 11.
    self = m_loop.AddTimer(1.0, true, [&] {
        ++calls;
        m_loop.CancelTimer(self);
        m_loop.AddTimer(1.0, false, [&] { calls += 10; });
    });
    m_loop.AdvanceClock(5.0);
    EXPECT_EQ(calls, 11);
    EXPECT_FALSE(m_loop.HasTimer(self));
}

TEST_F(RunLoopTest, DrainFiresDueTimersThenPumps)
{
    std::string order;
    // Timer, pump and call are added in a different order from the one expected, so "ctp" comes
    // from Drain's own stages.
    m_loop.AddTimer(0.0, false, [&] { order += "t"; });
    const int pump = m_loop.AddPump([&] { order += "p"; });
    m_loop.Post([&] { order += "c"; });
    m_loop.Drain();
    m_loop.RemovePump(pump);
    m_loop.Drain();
    EXPECT_EQ(order, "ctp");
}

// A still window's host sits frames out only while a pass ran nothing.
TEST_F(RunLoopTest, DrainSaysWhetherAnythingRan)
{
    // Clears anything left over, so that the next pass has nothing to run.
    m_loop.Drain();
    EXPECT_FALSE(m_loop.Drain());
    m_loop.Post([] {});
    EXPECT_TRUE(m_loop.Drain());
    m_loop.AddTimer(1.0, false, [] {});
    EXPECT_FALSE(m_loop.Drain()) << "a timer not yet due";
    // Exactly the timer's due time, which already counts as due.
    m_loop.UseManualClock(101.0);
    EXPECT_TRUE(m_loop.Drain());
    const int pump = m_loop.AddPump([] {});
    EXPECT_TRUE(m_loop.Drain());
    m_loop.RemovePump(pump);
    EXPECT_FALSE(m_loop.Drain());
}

} // namespace
} // namespace Kelvane::Platform
