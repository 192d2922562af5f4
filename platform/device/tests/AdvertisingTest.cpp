/*
 * Walks the advertising settings through unset, accepted and refused values in one test. The
 * environment belongs to the whole process, so the test clears its three variables before it
 * begins and again at its end.
 */
#include "platform/device/Advertising.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Kelvane::Platform;

TEST(DeviceAdvertising, IsOffAndEmptyUnlessTheSettingsGiveIt)
{
    ::unsetenv("KELVANE_AD_TRACKING");
    ::unsetenv("KELVANE_ADVERTISING_ID");
    ::unsetenv("KELVANE_CARRIER");
    EXPECT_FALSE(IsAdvertisingTrackingEnabled());
    EXPECT_EQ(GetAdvertisingIdentifier(), "");
    EXPECT_EQ(GetCarrierName(), "");

    ::setenv("KELVANE_AD_TRACKING", "on", 1);
    // Only the exact text "on" switches tracking on; other words leave it off.
    EXPECT_TRUE(IsAdvertisingTrackingEnabled());
    ::setenv("KELVANE_AD_TRACKING", "yes please", 1);
    EXPECT_FALSE(IsAdvertisingTrackingEnabled());

    ::setenv("KELVANE_ADVERTISING_ID", "0f8fad5b-d9cb-469f-a165-70867728950e", 1);
    for (const char* tracking : {"off", "yes please"}) {
        ::setenv("KELVANE_AD_TRACKING", tracking, 1);
        EXPECT_EQ(GetAdvertisingIdentifier(), kZeroAdvertisingIdentifier) << "tracking " << tracking;
    }
    ::unsetenv("KELVANE_AD_TRACKING");
    EXPECT_EQ(GetAdvertisingIdentifier(), kZeroAdvertisingIdentifier) << "tracking unset";

    ::setenv("KELVANE_AD_TRACKING", "on", 1);
    // In order: a good identifier in lower case, which comes back in upper case; one of 35
    // characters; one with "x" where the first dash belongs; and one whose first group has nine
    // characters, making 37. Tracking is on here, so the empty answers come from the UUID check
    // alone.
    const std::pair<const char*, const char*> identifiers[] = {
        {"0f8fad5b-d9cb-469f-a165-70867728950e", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
        {"0f8fad5b-d9cb-469f-a165-70867728950", ""},
        {"0f8fad5bxd9cb-469f-a165-70867728950e", ""},
        {"$(reboot)-d9cb-469f-a165-70867728950e", ""},
    };
    for (const auto& [given, reported] : identifiers) {
        ::setenv("KELVANE_ADVERTISING_ID", given, 1);
        EXPECT_EQ(GetAdvertisingIdentifier(), reported) << given;
    }
    ::setenv("KELVANE_CARRIER", "Carrier One", 1);
    EXPECT_EQ(GetCarrierName(), "Carrier One");

    ::unsetenv("KELVANE_AD_TRACKING");
    ::unsetenv("KELVANE_ADVERTISING_ID");
    ::unsetenv("KELVANE_CARRIER");
}
