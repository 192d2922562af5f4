/*
 * Feeds a metrics object a fixed run of requests, readies, failures and an impression for two
 * networks, then checks the one event that each network gets when it reports. Times go in as
 * milliseconds and come out as seconds with one decimal. The events are indexed by network name,
 * because nothing here fixes the order in which they are sent.
 */
#include "testsupport/AnalyticsCapture.h"
#include "zcs/ads/AdsMetrics.h"

#include <gtest/gtest.h>

namespace zcs::ads {
namespace {

using Event = std::map<std::string, std::string>;

TEST(AdsMetrics, ReportsTheTotalsSinceItsCreationPerNetworkAndKind)
{
    AdsMetrics metrics;
    metrics.configReceived("AdColony", "sdk");
    for (const int64_t sample : {1000, 2000, 3000}) {
        metrics.adRequested("AdColony", "sdk");
        metrics.adReady("AdColony", sample, "sdk");
    }
    // Two failures with the same code and text count as 2 errors but leave a single entry in
    // ads_error_types.
    metrics.adFailed("AdColony", 400, -3, "no fill", "sdk");
    metrics.adFailed("AdColony", 1250, -3, "no fill", "sdk");
    metrics.adShown("AdColony", "sdk");
    metrics.adFailed("house", 100, -6, "loading failed", "image");

    testsupport::AnalyticsCapture capture;
    metrics.report();
    ASSERT_EQ(capture.events.size(), 2u);
    std::map<std::string, Event> byNetwork;
    for (const auto& event : capture.events) {
        EXPECT_EQ(event.name, "ads_sdk_metrics");
        byNetwork[event.parameters.at("nw_name")] = event.parameters;
    }
    const Event& colony = byNetwork.at("AdColony");
    EXPECT_EQ(colony.at("ads_error_types"), "-3[no fill]");
    EXPECT_EQ(colony.at("tot_ads_errors"), "2");
    EXPECT_EQ(colony.at("tot_ads_req"), "3");
    EXPECT_EQ(colony.at("tot_ads_ready"), "3");
    EXPECT_EQ(colony.at("tot_ads_impr"), "1");
    EXPECT_EQ(colony.at("min_ads_req_to_ready_time"), "1.0");
    EXPECT_EQ(colony.at("max_ads_req_to_ready_time"), "3.0");
    EXPECT_EQ(colony.at("avg_ads_req_to_ready_time"), "2.0");
    EXPECT_EQ(colony.at("min_ads_req_to_failed_time"), "0.4");
    // 1250 ms is 1.25 s, a tie that is exact in binary: rounding to even gives 1.2, where rounding
    // half up would give 1.3.
    EXPECT_EQ(colony.at("max_ads_req_to_failed_time"), "1.2");
    EXPECT_EQ(colony.at("ad_cat"), "network");
    EXPECT_EQ(colony.at("ad_type"), "sdk");
    EXPECT_TRUE(colony.count("sdk_init_to_first_ready_time"));
    EXPECT_NE(colony.at("nw_config_received_ts"), "0");

    const Event& house = byNetwork.at("house");
    EXPECT_EQ(house.at("ad_cat"), "house");
    EXPECT_FALSE(house.count("sdk_init_to_first_ready_time")) << "never ready";
    EXPECT_EQ(house.at("avg_ads_req_to_ready_time"), "0.0");
    EXPECT_EQ(house.at("ads_error_types"), "-6[loading failed]");

    metrics.adShown("AdColony", "sdk");
    // Clearing the first report's events leaves the loop only the second one, whose impressions
    // are 1 + 1 = 2.
    capture.events.clear();
    metrics.report();
    for (const auto& event : capture.events)
        if (event.parameters.at("nw_name") == "AdColony")
            EXPECT_EQ(event.parameters.at("tot_ads_impr"), "2") << "reports do not reset the counts";
}

} // namespace
} // namespace zcs::ads
