/*
 * Drives the analytics service through logging and frame updates, with a subclass that records the
 * names of events reaching the backend. Logged events first land in a queue, where sampling and
 * the added parameters are checked. Calls to update then move them on, depending on the elapsed
 * interval and on the connectivity service found through the service manager. That manager is
 * shared state, so it is destroyed after each test.
 */
#include "crosslane/Analytics/AnalyticsService.h"
#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Crosslane_Legacy {
namespace {

using Params = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The backend as a list of what reached it.
class RecordingAnalytics : public AnalyticsService {
public:
    RecordingAnalytics() : AnalyticsService("") {}
    // Replaces the real sending; the order of the names is the order in which events left the
    // queue.
    void LogToBackend(const Event& _event) override { sent.push_back(_event.GetName()); }
    std::vector<std::string> sent;
};

// Reports whatever status a test writes into live, so the link can change between two updates
// without any network.
class FixedConnectivity : public ConnectivityService {
public:
    ConnectionStatus GetStatus() override { return live; }
    void Refresh() override { SetStatus(live); }
    ConnectionStatus live = eConnectionNone;
};

class AnalyticsServiceTest : public ::testing::Test {
protected:
    // Runs after the test's own locals are gone. Without it, a connectivity service added by one
    // test would still be registered in the next.
    void TearDown() override { ServiceManager::DestroyInstance(); }

    // Queues one event per name.
    static void Log(AnalyticsService& _analytics, const std::vector<std::string>& _names)
    {
        for (const std::string& name : _names)
            _analytics.LogEvent(AnalyticsService::Event(name, 1));
    }
};

TEST_F(AnalyticsServiceTest, AListedEventIsKeptOnlyBelowItsRateAndAlwaysWithoutASampleNumber)
{
    const struct {
        int32_t sampleNumber;
        bool kept;
    } cases[] = {{1, true}, {49, true}, {50, false}, {100, false}, {-1, true}, {0, true}, {101, true}, {-7, true}};
    // With a rate of 50, sample number 49 is kept and 50 is not: the comparison is strict. 0, 101
    // and the negative numbers lie outside the range and are kept whatever the rate.
    for (const auto& c : cases) {
        RecordingAnalytics analytics;
        analytics.SetSamplingRate("level_end", 50);
        analytics.SetUserSampleNumber(c.sampleNumber);
        Log(analytics, {"level_end"});
        EXPECT_EQ(analytics.GetQueue().size(), c.kept ? 1u : 0u) << c.sampleNumber;
        // Numbers outside 1 to 100 count as none.
        const bool valid = c.sampleNumber >= 1 && c.sampleNumber <= 100;
        EXPECT_EQ(analytics.GetSuperProperties().at("User Sample Assignment"),
                  std::to_string(valid ? c.sampleNumber : -1));
    }
}

TEST_F(AnalyticsServiceTest, AQueuedEventCarriesTheCallersParametersThenTimeAndInstallationId)
{
    RecordingAnalytics analytics;
    analytics.SetSamplingRate("rare", 10);
    // 5 is below the rate of 10, so the listed event is queued and the property shows its rate.
    analytics.SetUserSampleNumber(5);
    analytics.SetInstallationId("install-1");
    Log(analytics, {"rare"});
    EXPECT_EQ(analytics.GetSuperProperties().at("sampling rate"), "10");

    AnalyticsService::Event event("currency_gain", 2);
    event.AddParam("currency", "gold");
    event.AddParam("currency", "coins");
    // The clock is read on both sides of the call, so the stamped time can be bounded without
    // being known exactly.
    const long before = long(std::time(nullptr));
    analytics.LogEvent(event);
    const long after = long(std::time(nullptr));

    // The second event has no rate of its own and counts as 100; the property follows the latest
    // logged event.
    EXPECT_EQ(analytics.GetSuperProperties().at("sampling rate"), "100");
    ASSERT_EQ(analytics.GetQueue().size(), 2u);
    const AnalyticsService::Event& queued = analytics.GetQueue().back();
    EXPECT_EQ(queued.GetKind(), 2);
    const Params& params = queued.GetParams();
    // Two from the caller, then the time and the installation id. The repeated "currency" stays as
    // two entries instead of being merged.
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(Params(params.begin(), params.begin() + 2), (Params{{"currency", {"gold"}}, {"currency", {"coins"}}}));
    EXPECT_EQ(params[2].first, "time");
    const long time = std::stol(params[2].second.front());
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
    EXPECT_EQ(params[3], (Params::value_type{"installation_id", {"install-1"}}));
}

TEST_F(AnalyticsServiceTest, OneEventLeavesPerAttemptOnlyWhileTheLinkIsAMobileNetworkOrBetter)
{
    auto* connectivity = new FixedConnectivity;
    ServiceManager::GetInstance()->AddService(connectivity);
    RecordingAnalytics analytics;
    // Takes effect after the first interval, so from then on each update of 16 below is an
    // attempt.
    analytics.SetSendInterval(0);
    Log(analytics, {"a", "b", "c"});
    analytics.update(30.0f); // the first interval, 30

    // Both statuses make attempts that send nothing, and the three events stay queued.
    for (ConnectionStatus status : {eConnectionNone, eConnectionUnknown}) {
        connectivity->live = status;
        analytics.update(16.0f);
        analytics.update(16.0f);
    }
    EXPECT_TRUE(analytics.sent.empty());
    EXPECT_EQ(analytics.GetQueue().size(), 3u);

    // 2G is enough for sending; each attempt takes one event, the oldest first.
    connectivity->live = eConnection2G;
    analytics.update(16.0f);
    EXPECT_EQ(analytics.sent, (std::vector<std::string>{"a"}));
    connectivity->live = eConnectionWiFi;
    analytics.update(16.0f);
    EXPECT_EQ(analytics.sent, (std::vector<std::string>{"a", "b"}));
}

TEST_F(AnalyticsServiceTest, TheIntervalSpacesTheAttemptsAndNoConnectivityServiceSendsEverything)
{
    RecordingAnalytics analytics;
    auto* connectivity = new FixedConnectivity;
    connectivity->live = eConnectionWiFi;
    ServiceManager::GetInstance()->AddService(connectivity);
    Log(analytics, {"a", "b"});
    // Exactly 30 is not yet past the interval; the 1 added below makes 31 and releases the first
    // event.
    analytics.update(30.0f);
    EXPECT_TRUE(analytics.sent.empty());
    analytics.update(1.0f);
    EXPECT_EQ(analytics.sent.size(), 1u);
    // 29 after that send is too little, and the further 2 pass the interval again.
    analytics.update(29.0f);
    EXPECT_EQ(analytics.sent.size(), 1u);
    analytics.update(2.0f);
    EXPECT_EQ(analytics.sent.size(), 2u);

    // Destroying the manager takes the connectivity service away. The next attempt then empties
    // the queue, sending "c" and "d" in one update instead of one event per attempt.
    ServiceManager::DestroyInstance();
    Log(analytics, {"c", "d"});
    analytics.update(31.0f);
    EXPECT_EQ(analytics.sent, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(analytics.GetQueue().empty());
}

} // namespace
} // namespace Kelvane::Crosslane_Legacy
