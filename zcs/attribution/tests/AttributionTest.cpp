/*
 * Drives the sender through the cache, with the platform's answers set by environment variables,
 * and reads the result from the analytics events the fixture records. The variables must be set
 * before the first send, because that send fills the cache and later changes no longer show. The
 * cases cover the wait for the cache, tracking on and off, and an identity that is missing from
 * the start or lost on the way.
 */
#include "platform/device/Advertising.h"
#include "tarnel/modules/pf/DeviceInfo.h"
#include "zcs/attribution/AttributionDataCache.h"
#include "zcs/attribution/AttributionSender.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Log.h"
#include "zcs/core/tests/CloudServiceFixture.h"

#include <cstdlib>
#include <regex>

// The cache is filled once per process and each case needs it empty at its start:
// the program is registered APART, so ctest runs every case in a process of its own.

namespace {

// SetUp guards the empty cache: on a filled one the first send would log at once and the case's
// variables would have no effect.
class AttributionTest : public CloudServiceFixture {
protected:
    void SetUp() override
    {
        CloudServiceFixture::SetUp();
        ASSERT_FALSE(zcs::AttributionDataCache::isCached()) << "run each case in its own process";
    }
    void TearDown() override
    {
        // The variables the cases set; one added to a case belongs in this list too, so that it
        // does not outlast the case.
        for (const char* name : {"KELVANE_LANGUAGE", "KELVANE_AD_TRACKING", "KELVANE_ADVERTISING_ID",
                                 "KELVANE_CARRIER", "KELVANE_REACHABILITY"})
            unsetenv(name);
        CloudServiceFixture::TearDown();
    }

    // Picks the attribution events out of everything recorded and keeps their order, so index 0 is
    // the first send.
    std::vector<lang::analytics::Event> platformIds()
    {
        std::vector<lang::analytics::Event> found;
        for (const lang::analytics::Event& event : events()) {
            if (event.name == "PlatformIDs")
                found.push_back(event);
        }
        return found;
    }
};

// Given to the platform as its advertising identifier; it may come back only while tracking is on.
const char* const kAdvertisingId = "6D92078A-8246-4BA4-AE5B-76104861E7DC";

} // namespace

TEST_F(AttributionTest, TheFirstSendWaitsForTheCacheAndLaterOnesAreImmediate)
{
    // "none" leaves the device without a preferred language, which brings the "en-US" expected
    // below.
    setenv("KELVANE_LANGUAGE", "none", 1);
    setenv("KELVANE_ADVERTISING_ID", kAdvertisingId, 1); // the platform has one, but tracking is off
    setenv("KELVANE_REACHABILITY", "wifi", 1);
    EXPECT_THROW(zcs::AttributionDataCache::getLocale(), zcs::Exception);
    const auto session = sessionWithoutTokens();
    zcs::AttributionSender& sender = zcs::AttributionSender::getInstance();
    sender.setIdentity(session);
    sender.sendIfEnabled();
    // Nothing is logged inside the call; the event appears once pumpUntil lets the host update.
    EXPECT_TRUE(platformIds().empty());
    ASSERT_TRUE(pumpUntil([&] { return platformIds().size() == 1; }));

    const std::map<std::string, std::string> parameters = platformIds()[0].parameters;
    std::vector<std::string> keys;
    for (const auto& entry : parameters)
        keys.push_back(entry.first);
    // The map iterates in key order, so the expected names must stay sorted.
    EXPECT_EQ(keys, (std::vector<std::string>{"ADS_TRACKING_DISABLED", "APP_VERSION", "BUNDLE_ID", "CARRIER_NAME",
                                              "CONNECTION_TYPE", "INSTALL_TIME", "IOS_IDFA", "IOS_IDFV", "LOCALE",
                                              "MANUFACTURER", "UPDATE_TIME"}));
    EXPECT_EQ(parameters.at("ADS_TRACKING_DISABLED"), "true");
    // The identifier set above must not show while tracking is off.
    EXPECT_EQ(parameters.at("IOS_IDFA"), Kelvane::Platform::kZeroAdvertisingIdentifier);
    EXPECT_EQ(parameters.at("APP_VERSION"), "1.0");
    EXPECT_EQ(parameters.at("LOCALE"), "en-US");
    EXPECT_EQ(parameters.at("CARRIER_NAME"), "");
    EXPECT_EQ(parameters.at("CONNECTION_TYPE"), "wifi");
    EXPECT_EQ(parameters.at("MANUFACTURER"), pf::DeviceInfo().getManufacturer());
    EXPECT_FALSE(parameters.at("BUNDLE_ID").empty());
    EXPECT_TRUE(std::regex_match(parameters.at("IOS_IDFV"), std::regex("[0-9A-F-]{36}")));
    EXPECT_TRUE(std::regex_match(parameters.at("INSTALL_TIME"), std::regex("[0-9]+")));
    EXPECT_GT(std::stoll(parameters.at("UPDATE_TIME")), 1600000000);

    // Back from the background: at once, with the values cached the first time.
    setenv("KELVANE_REACHABILITY", "wwan", 1);
    // The flag is true already, so this repeats what a stop does without changing the outcome.
    zcs::AttributionSender::setSendOnStart(true);
    sender.sendIfEnabled();
    // No pumping before this check: with the cache filled, the event is logged within
    // sendIfEnabled.
    ASSERT_EQ(platformIds().size(), 2u);
    // The network is "wwan" by now, yet the whole map equals the first one, so CONNECTION_TYPE
    // still says "wifi".
    EXPECT_EQ(platformIds()[1].parameters, parameters);
}

TEST_F(AttributionTest, WithTrackingOnTheAdvertisingIdentifierIsSent)
{
    setenv("KELVANE_AD_TRACKING", "on", 1);
    setenv("KELVANE_ADVERTISING_ID", kAdvertisingId, 1);
    setenv("KELVANE_CARRIER", "Carrier One", 1);
    setenv("KELVANE_REACHABILITY", "wwan", 1);
    setenv("KELVANE_LANGUAGE", "pt-BR", 1);
    const auto session = sessionWithoutTokens();
    zcs::AttributionSender& sender = zcs::AttributionSender::getInstance();
    sender.setIdentity(session);
    // Goes straight to the send, past the flag that sendIfEnabled checks.
    sender.sendAttributionData();
    ASSERT_TRUE(pumpUntil([&] { return platformIds().size() == 1; }));
    const std::map<std::string, std::string> parameters = platformIds()[0].parameters;
    EXPECT_EQ(parameters.at("ADS_TRACKING_DISABLED"), "false");
    EXPECT_EQ(parameters.at("IOS_IDFA"), kAdvertisingId);
    EXPECT_EQ(parameters.at("CARRIER_NAME"), "Carrier One");
    // "wwan" is reported as "cellular", whereas "wifi" keeps its name.
    EXPECT_EQ(parameters.at("CONNECTION_TYPE"), "cellular");
    EXPECT_EQ(parameters.at("LOCALE"), "pt-BR");
}

TEST_F(AttributionTest, WithoutAnIdentityNothingIsSentAndALateLossDropsTheVersion)
{
    zcs::AttributionSender& sender = zcs::AttributionSender::getInstance();
    zcs::core::installSystemLog();
    // An empty weak pointer locks to null, so the send stops before it asks for the cache to be
    // filled, and the later send still has to wait.
    sender.setIdentity({});
    sender.sendAttributionData();
    EXPECT_EQ(logged("Error: attribution object is not initialized").size(), 1u);

    auto session = sessionWithoutTokens();
    sender.setIdentity(session);
    sender.sendAttributionData();
    // The sender holds the identity weakly, so this falls between the check in sendAttributionData
    // and the lookup made when the event is built.
    session.reset(); // released before the cache is filled
    ASSERT_TRUE(pumpUntil([&] { return platformIds().size() == 1; }));
    EXPECT_EQ(platformIds()[0].parameters.count("APP_VERSION"), 0u);
}
