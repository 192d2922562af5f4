#include "platform/host/DisplayLink.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Host {
namespace {

constexpr double kPeriod = DisplayLink::kFrameSeconds;

struct TickLog : IDisplayLinkTarget
{
    void Tick(const DisplayLinkTime& _time) override
    {
        stamps.push_back(_time.timestamp);
        EXPECT_DOUBLE_EQ(_time.duration, kPeriod);
    }
    std::vector<double> stamps;
};

TEST(DisplayLink, PacesFramesOnePeriodApart)
{
    DisplayLink link;
    TickLog log;
    EXPECT_FALSE(link.IsRunning());
    link.Start(log);
    EXPECT_EQ(link.SecondsUntilDue(5.0), 0.0) << "the first frame is due at once";
    link.Fire(5.0, 5.0);
    EXPECT_NEAR(link.SecondsUntilDue(5.0), kPeriod, 1e-12);
    EXPECT_NEAR(link.SecondsUntilDue(5.01), kPeriod - 0.01, 1e-12);

    // A frame served a little late keeps the beat: the next is due one period after the last was.
    // Its target sees the time it was given to show, here a clock stepped by frames.
    link.Fire(5.0 + kPeriod + 0.004, 5.0 + kPeriod);
    EXPECT_NEAR(link.SecondsUntilDue(5.0 + kPeriod + 0.004), kPeriod - 0.004, 1e-12);
    EXPECT_EQ(link.GetFrameCount(), 2u);
    EXPECT_EQ(log.stamps, (std::vector<double>{5.0, 5.0 + kPeriod}));
}

TEST(DisplayLink, AStallCostsFramesInsteadOfABurst)
{
    DisplayLink link;
    TickLog log;
    link.Start(log);
    link.Fire(0.0, 0.0);
    link.Fire(0.5, 0.5); // a half-second stall
    EXPECT_NEAR(link.SecondsUntilDue(0.5), kPeriod, 1e-12);
    EXPECT_GT(link.SecondsUntilDue(0.5 + 0.001), 0.0);
}

TEST(DisplayLink, StopsAndRestartsFromInsideAFrame)
{
    struct Restarter : IDisplayLinkTarget
    {
        explicit Restarter(DisplayLink& _link) : link(_link) {}
        void Tick(const DisplayLinkTime&) override
        {
            ++ticks;
            link.Stop();
            if (ticks == 1)
                link.Start(*this);
        }
        DisplayLink& link;
        int ticks = 0;
    };
    DisplayLink link;
    Restarter target(link);
    link.Start(target);
    link.Fire(1.0, 1.0);
    EXPECT_TRUE(link.IsRunning());
    EXPECT_EQ(link.SecondsUntilDue(1.0), 0.0) << "a restart's first frame is due at once";
    link.Fire(1.0, 1.0);
    EXPECT_FALSE(link.IsRunning());
    link.Fire(2.0, 2.0);
    EXPECT_EQ(target.ticks, 2);
}

} // namespace
} // namespace Kelvane::Host
