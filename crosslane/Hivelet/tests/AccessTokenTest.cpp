/*
 * Checks that a kit access token owns its text: it must outlive the cloud token it was made from,
 * and assigning to a copy must leave the source alone.
 */
#include "crosslane/Hivelet/AccessToken.h"
#include "zcs/session/AccessToken.h"

#include <gtest/gtest.h>

#include <memory>

using Kelvane::Crosslane_Legacy::Hivelet::AccessToken;

TEST(HiveletAccessToken, KeepsItsOwnCopyOfTheSessionsToken)
{
    auto sessionToken = std::make_unique<zcs::AccessToken>("abc", 0);
    const AccessToken held(*sessionToken);
    sessionToken.reset();
    EXPECT_EQ(held.GetToken(), "abc");

    AccessToken copy(held);
    copy = AccessToken(zcs::AccessToken("def", 0));
    EXPECT_EQ(copy.GetToken(), "def");
    EXPECT_EQ(held.GetToken(), "abc");
}
