#include "platform/services/RunLoop.h"

#include <gtest/gtest.h>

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

TEST_F(RunLoopTest, TimersFireAtTheirOwnTimesWhileTheManualClockMoves)
{
    std::string fired;
    const RunLoop::TimerId repeating = m_loop.AddTimer(0.1, true, [&] { fired += "r"; });
    m_loop.AddTimer(0.25, false, [&] { fired += "o"; });
    const RunLoop::TimerId cancelled = m_loop.AddTimer(0.05, false, [&] { fired += "x"; });
    m_loop.CancelTimer(cancelled);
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
    m_loop.Drain();
    EXPECT_FALSE(m_loop.Drain());
    m_loop.Post([] {});
    EXPECT_TRUE(m_loop.Drain());
    m_loop.AddTimer(1.0, false, [] {});
    EXPECT_FALSE(m_loop.Drain()) << "a timer not yet due";
    m_loop.UseManualClock(101.0);
    EXPECT_TRUE(m_loop.Drain());
    const int pump = m_loop.AddPump([] {});
    EXPECT_TRUE(m_loop.Drain());
    m_loop.RemovePump(pump);
    EXPECT_FALSE(m_loop.Drain());
}

} // namespace
} // namespace Kelvane::Platform
