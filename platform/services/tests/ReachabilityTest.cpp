/*
 * Checks how reachability flags become a status, how the KELVANE_REACHABILITY setting replaces the
 * real answer, when notifiers are called, and which host names are accepted and resolved. The
 * setting is read from the process environment, which all these tests share. Those that set it
 * therefore unset it at the end, and the loopback test, which needs real answers, clears it first
 * as well. Nothing here expects a particular network on the machine.
 */
#include "platform/services/Reachability.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Kelvane::Platform {
namespace {

TEST(ReachabilityStatus, FollowsTheFlagRules)
{
    struct Case {
        std::uint32_t flags;
        std::int32_t status;
    };
    // Without kReachable the status is 0 whatever else is set. A required connection also gives 0,
    // unless it comes up on demand or on traffic with no intervention needed; kIsWWAN gives 1 even
    // then.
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
    // Local Wi-Fi asks for more than the internet check: kReachable alone is not enough, kIsDirect
    // must be there too.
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
    // The state at the start is the baseline, so a poll that finds the same setting calls nobody.
    internet.Poll();
    EXPECT_EQ(changes, 0);
    ::setenv("KELVANE_REACHABILITY", "wwan", 1);
    internet.Poll();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(internet.CurrentReachabilityStatus(), 1);
    // Under "wwan" the internet is reachable but local Wi-Fi is not, which tells the two kinds
    // apart.
    EXPECT_EQ(Reachability::ForLocalWiFi().CurrentReachabilityStatus(), 0);
    ::setenv("KELVANE_REACHABILITY", "wifi", 1);
    EXPECT_EQ(Reachability::ForLocalWiFi().CurrentReachabilityStatus(), 1);
    internet.StopNotifier();
    // The setting went from "wwan" to "wifi" since the last poll, so a notifier still running
    // could have raised the count.
    internet.Poll();
    EXPECT_EQ(changes, 1);
    ::unsetenv("KELVANE_REACHABILITY");
    std::uint32_t flags = 0;
    // Only the success of the call is checked, because the flags themselves depend on the machine.
    EXPECT_TRUE(internet.GetFlags(flags)); // the machine's own interfaces answer
}

TEST(ReachabilityStatus, RunningNotifiersArePolledTogether)
{
    ::setenv("KELVANE_REACHABILITY", "none", 1);
    int changes = 0;
    Reachability internet = Reachability::ForInternetConnection();
    ASSERT_TRUE(internet.StartNotifier([&](const Reachability&) { ++changes; }));
    // A copy does not take over the running notifier; if it did, the poll below would count 2.
    const Reachability copy = internet; // not notified
    {
        Reachability gone = Reachability::ForLocalWiFi();
        // Adding 100 makes a call from the destroyed object stand out: the count would be 101
        // instead of 1.
        gone.StartNotifier([&](const Reachability&) { changes += 100; });
    }
    ::setenv("KELVANE_REACHABILITY", "wifi", 1);
    Reachability::PollNotifiers();
    EXPECT_EQ(changes, 1);
    internet.StopNotifier();
    ::setenv("KELVANE_REACHABILITY", "none", 1);
    Reachability::PollNotifiers();
    EXPECT_EQ(changes, 1);
    ::unsetenv("KELVANE_REACHABILITY");
}

TEST(ReachabilityHost, RefusesMalformedNamesAndAcceptsHostNamesAndAddresses)
{
    // Three labels of 63, three dots and 61 more make 189 + 3 + 61 = 253, the longest name
    // accepted. Adding one "e" gives a last label of 62, still allowed, so that case fails on
    // total length alone.
    const std::string longest = std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "."
        + std::string(61, 'd'); // 253 characters
    const std::string refused[] = {
        "", ".", "-a.example", "a-.example", "a..example", "a b.example", "a_b.example", "x.example;rm -rf /",
        "$(reboot)", "http://example.com", "example.com/path", std::string(64, 'a') + ".example", longest + "e",
        std::string("a\0b.example", 11), "10.1", "0x7f.1", "999.1.1.1", "1.2.3.4.5", "::1%lo", "[::1]", "caf\xc3\xa9.example",
    };
    for (const std::string& name : refused)
        EXPECT_FALSE(Reachability::WithHostName(name).has_value()) << name;
    const std::string accepted[] = {
        "localhost", "127.0.0.1", "::1", "x.invalid", "example.com.", "a-b.example", "3com.example", longest, "fe80::1",
    };
    for (const std::string& name : accepted)
        EXPECT_TRUE(Reachability::WithHostName(name).has_value()) << name;
}

TEST(ReachabilityHost, LoopbackResolvesAndReservedInvalidNamesDoNot)
{
    ::unsetenv("KELVANE_REACHABILITY");
    // Letter case and a final dot make no difference to the name.
    for (const char* name : {"localhost", "LocalHost.", "127.0.0.1", "::1"}) {
        const std::optional<Reachability> host = Reachability::WithHostName(name);
        ASSERT_TRUE(host.has_value()) << name;
        std::uint32_t flags = 0;
        ASSERT_TRUE(host->GetFlags(flags)) << name;
        EXPECT_EQ(flags & (kReachable | kIsLocalAddress), kReachable | kIsLocalAddress) << name;
        EXPECT_EQ(host->CurrentReachabilityStatus(), 1) << name;
    }
    for (const char* name : {"x.invalid", "nothing.here.INVALID."}) {
        const std::optional<Reachability> host = Reachability::WithHostName(name);
        ASSERT_TRUE(host.has_value()) << name;
        // Starts with kReachable set, so a GetFlags that left the value untouched would fail the
        // check. The call still returns true: unreachable is an answer, not an error.
        std::uint32_t flags = kReachable;
        ASSERT_TRUE(host->GetFlags(flags)) << name;
        EXPECT_EQ(flags & kReachable, 0u) << name;
        EXPECT_EQ(host->CurrentReachabilityStatus(), 0) << name;
    }
    // Any other address is as reachable as the machine's interfaces make it.
    std::uint32_t interfaceFlags = 0;
    std::uint32_t hostFlags = 0;
    ASSERT_TRUE(Reachability::ForInternetConnection().GetFlags(interfaceFlags));
    // Comparing with the interface flags lets the test hold on a machine with or without a
    // network.
    ASSERT_TRUE(Reachability::WithHostName("192.0.2.1")->GetFlags(hostFlags));
    EXPECT_EQ(hostFlags, interfaceFlags);
}

// The setting wins over the name in both directions: a reserved invalid name becomes reachable and
// localhost does not.
TEST(ReachabilityHost, SettingStillDecides)
{
    ::setenv("KELVANE_REACHABILITY", "wifi", 1);
    EXPECT_EQ(Reachability::WithHostName("x.invalid")->CurrentReachabilityStatus(), 1);
    ::setenv("KELVANE_REACHABILITY", "none", 1);
    EXPECT_EQ(Reachability::WithHostName("localhost")->CurrentReachabilityStatus(), 0);
    ::unsetenv("KELVANE_REACHABILITY");
}

} // namespace
} // namespace Kelvane::Platform
