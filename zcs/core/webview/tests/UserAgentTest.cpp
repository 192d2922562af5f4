#include "testsupport/XvfbDisplay.h"
#include "zcs/core/Platform.h"

#include <gtest/gtest.h>

TEST(PlatformUserAgent, IsTheWebViewsOwn)
{
    const testsupport::XvfbDisplay display;
    ASSERT_TRUE(display.started()) << display.error();
    EXPECT_TRUE(zcs::Platform::canGetUserAgent());
    const std::string agent = zcs::Platform::getUserAgent();
    EXPECT_EQ(agent.rfind("Mozilla/5.0 (", 0), 0u) << agent;
}
