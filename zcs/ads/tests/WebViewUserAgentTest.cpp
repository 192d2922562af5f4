#include "zcs/ads/tests/AdsCloudFixture.h"
#include "zcs/ads/tests/SharedDisplay.h"

#include <gtest/gtest.h>

namespace zcs::ads {
namespace {

// With a display the first requester reads the web view's user agent, and every request carries
// it. Apart from the threaded program: the web engine's own threads are not for its sanitizer.
class WebViewUserAgentTest : public testing::AdsCloudFixture {};

TEST_F(WebViewUserAgentTest, RequestsCarryTheWebViewsUserAgent)
{
    const testsupport::XvfbDisplay& display = testing::sharedDisplay();
    ASSERT_TRUE(display.started()) << display.error();
    auto requester = makeRequester("p");
    const std::string line = AdRequester::userAgentHeader();
    ASSERT_EQ(line.rfind("User-Agent: ", 0), 0u) << line;
    requester->sendShow("A");
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_EQ(requests()[0].userAgent, line.substr(12));
}

} // namespace
} // namespace zcs::ads
