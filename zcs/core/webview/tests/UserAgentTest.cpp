#include "testsupport/XvfbDisplay.h"
#include "zcs/core/Platform.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

// The first web view of the program (the ads ask for the agent) starts the toolkit, which must
// not move the program's numbers to the user's locale.
TEST(PlatformUserAgent, IsTheWebViewsOwnAndTheProgramKeepsTheCLocale)
{
    const testsupport::XvfbDisplay display;
    ASSERT_TRUE(display.started()) << display.error();
    const char* const before = std::getenv("LC_ALL");
    const std::string saved = before != nullptr ? before : "";
    ::setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_TRUE(zcs::Platform::canGetUserAgent());
    const std::string agent = zcs::Platform::getUserAgent();
    if (before != nullptr)
        ::setenv("LC_ALL", saved.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    EXPECT_EQ(agent.rfind("Mozilla/5.0 (", 0), 0u) << agent;
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}
