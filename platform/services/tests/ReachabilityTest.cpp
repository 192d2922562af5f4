#include "platform/services/Reachability.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Kelvane::Platform {
namespace {

TEST(ReachabilityStatus, FollowsTheFlagRules)
{
    struct Case {
        std::uint32_t flags;
        std::int32_t status;
    };
    const Case cases[] = {
        {0, 0},
        {kReachable, 1},
        {kReachable | kConnectionRequired, 0},
        {kReachable | kConnectionRequired | kConnectionOnDemand, 1},
        {kReachable | kConnectionRequired | kConnectionOnDemand | kInterventionRequired, 0},
        {kReachable | kConnectionRequired | kConnectionOnTraffic, 1},
        {kReachable | kConnectionRequired | kIsWWAN, 1},
        {kConnectionRequired | kIsWWAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetworkStatusForFlags(c.flags), c.status) << c.flags;
    EXPECT_EQ(LocalWiFiStatusForFlags(kReachable | kIsDirect), 1);
    EXPECT_EQ(LocalWiFiStatusForFlags(kReachable), 0);
}

TEST(ReachabilityStatus, SettingOverridesTheInterfacesAndChangesAreHeard)
{
    ::setenv("KELVANE_REACHABILITY", "none", 1);
    Reachability internet = Reachability::ForInternetConnection();
    EXPECT_EQ(internet.CurrentReachabilityStatus(), 0);
    int changes = 0;
    ASSERT_TRUE(internet.StartNotifier([&](const Reachability&) { ++changes; }));
    internet.Poll();
    EXPECT_EQ(changes, 0);
    ::setenv("KELVANE_REACHABILITY", "wwan", 1);
    internet.Poll();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(internet.CurrentReachabilityStatus(), 1);
    EXPECT_EQ(Reachability::ForLocalWiFi().CurrentReachabilityStatus(), 0);
    ::setenv("KELVANE_REACHABILITY", "wifi", 1);
    EXPECT_EQ(Reachability::ForLocalWiFi().CurrentReachabilityStatus(), 1);
    internet.StopNotifier();
    internet.Poll();
    EXPECT_EQ(changes, 1);
    ::unsetenv("KELVANE_REACHABILITY");
    std::uint32_t flags = 0;
    EXPECT_TRUE(internet.GetFlags(flags)); // the machine's own interfaces answer
}

} // namespace
} // namespace Kelvane::Platform
