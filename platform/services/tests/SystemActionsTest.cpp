#include "platform/services/SystemActions.h"

#include <gtest/gtest.h>

namespace Kelvane::Platform {
namespace {

TEST(OpenUrlTest, OnlyWebAddressesAreOpened)
{
    EXPECT_TRUE(OpenUrl("https://example.org/help"));
    EXPECT_TRUE(OpenUrl("HTTP://example.org"));
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "http://", "", "mailto:a@b.c",
                                "https://example.org/\nopen URL: forged"})
        EXPECT_FALSE(OpenUrl(refused)) << refused;
}

} // namespace
} // namespace Kelvane::Platform
