/*
 * Tests the iOS connectivity service against a network played by an environment variable. A test
 * sets the variable, runs frames in real time until the service has looked again, and compares the
 * status and the logged changes. The later tests separate being connected from meeting the
 * configured minimum. The variable belongs to the whole process, so it is removed after each test.
 */
#include "crosslane/ConnectivityServiceIOS.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace Kelvane::Crosslane_Legacy {
namespace {

using Change = std::pair<ConnectionStatus, ConnectionStatus>;

// Keeps each change as a pair of previous and new status, in the order received, so a missing,
// doubled or swapped notification shows up in a comparison.
class ChangeLog {
public:
    void OnStatusChanged(ConnectionStatus _previous, ConnectionStatus _new) { m_changes.emplace_back(_previous, _new); }
    std::vector<Change> m_changes;
};

// The reachability setting stands in for the network; each test starts from it unset.
class ConnectivityServiceTest : public ::testing::Test {
protected:
    void TearDown() override { ::unsetenv("KELVANE_REACHABILITY"); }

    // The last argument lets setenv overwrite an earlier value, which tests that change the
    // network several times need.
    static void SetNetwork(const char* _value) { ::setenv("KELVANE_REACHABILITY", _value, 1); }

    // Runs frames for longer than the service waits between two looks at the network.
    static void FramesForAWhile(ConnectivityService& _service)
    {
        // The loop is bounded by real time, not by the 16 handed to update, because the service's
        // wait between looks has to pass for real.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
        while (std::chrono::steady_clock::now() < end) {
            _service.update(16.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Runs frames until the log holds _count changes; a few seconds at most.
    static void FramesUntil(ConnectivityService& _service, const ChangeLog& _log, std::size_t _count)
    {
        // Returns silently at the deadline as well; the assertions after each call show whether
        // the change came.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (_log.m_changes.size() < _count && std::chrono::steady_clock::now() < deadline) {
            _service.update(16.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

TEST_F(ConnectivityServiceTest, StartsFromTheNetworkWithoutTellingAnyone)
{
    SetNetwork("none");
    // The status is right straight after construction, before any update has run.
    ConnectivityServiceIOS offline;
    EXPECT_FALSE(offline.IsConnected());
    EXPECT_EQ(offline.GetStatus(), eConnectionNone);

    SetNetwork("wwan");
    ConnectivityServiceIOS cellular;
    EXPECT_TRUE(cellular.IsConnected());
    // The "wwan" setting is reported as 3G, and that meets the minimum a new service starts with.
    EXPECT_EQ(cellular.GetStatus(), eConnection3G);
    EXPECT_TRUE(cellular.HasMinimumConnection());
}

TEST_F(ConnectivityServiceTest, ChangesFireOnceEachWithPreviousAndNewStatus)
{
    SetNetwork("none");
    ConnectivityServiceIOS service;
    ChangeLog log;
    // Connected after construction, so the starting status is not in the log; it appears as the
    // previous status of the first change.
    service.onStatusChanged.Connect({&log, &ChangeLog::OnStatusChanged});

    SetNetwork("wifi");
    FramesUntil(service, log, 1);
    EXPECT_TRUE(service.IsConnected());
    // The same value again, asked for or noticed, says nothing.
    service.Refresh();
    FramesForAWhile(service);
    EXPECT_EQ(log.m_changes, (std::vector<Change>{{eConnectionNone, eConnectionWiFi}}));

    SetNetwork("wwan");
    FramesUntil(service, log, 2);
    // The question concerns the status passed in, not the current one: WiFi is sufficient although
    // the network is cellular at this point.
    EXPECT_TRUE(service.IsStatusSufficient(eConnectionWiFi));
    EXPECT_TRUE(service.IsStatusSufficient(eConnection3G));
    SetNetwork("none");
    FramesUntil(service, log, 3);
    EXPECT_FALSE(service.IsConnected());
    // Each setting waits for its own entry before the next one is made. Two settings between two
    // looks would be seen as one change or none, and the list below would come out short.
    SetNetwork("wifi");
    FramesUntil(service, log, 4);
    SetNetwork("none");
    FramesUntil(service, log, 5);
    EXPECT_EQ(log.m_changes, (std::vector<Change>{{eConnectionNone, eConnectionWiFi},
                                                  {eConnectionWiFi, eConnection3G},
                                                  {eConnection3G, eConnectionNone},
                                                  {eConnectionNone, eConnectionWiFi},
                                                  {eConnectionWiFi, eConnectionNone}}));
}

TEST_F(ConnectivityServiceTest, CellularIsConnectedButNotSufficientForAHigherMinimum)
{
    SetNetwork("wwan");
    ConnectivityServiceIOS service;
    // Raising the minimum above 3G leaves IsConnected true and turns only the minimum test false.
    service.SetMinimumStatus(eConnectionWiFi);
    EXPECT_TRUE(service.IsConnected());
    EXPECT_FALSE(service.HasMinimumConnection());
    // Both answers compare the argument with the WiFi minimum, so they differ although the network
    // stays the same.
    EXPECT_FALSE(service.IsStatusSufficient(eConnection3G));
    EXPECT_TRUE(service.IsStatusSufficient(eConnectionWiFi));
}

} // namespace
} // namespace Kelvane::Crosslane_Legacy
