/*
 * Checks how tokens are read from two JSON answers: the access response, passed as text, and the
 * login answer, passed already parsed. The first reports faults as zcs::Exception with fixed
 * messages, the second lets the JSON library's exception through. Both turn expiresIn, in seconds
 * from now, into an absolute expiresAt.
 */
#include "zcs/core/Exception.h"
#include "zcs/core/SessionTokens.h"

#include <gtest/gtest.h>

#include <ctime>

using zcs::core::parseAccessResponse;
using zcs::core::SessionTokens;

TEST(AccessResponse, ReadsTokensSegmentAndExpiry)
{
    // Zero is special: expiresAt stays 0 instead of becoming the current time. A missing segment
    // reads as empty text.
    const SessionTokens forever = parseAccessResponse(R"({"accessToken":"a","refreshToken":"r","expiresIn":0})");
    EXPECT_EQ(forever.getAccessToken(), "a");
    EXPECT_EQ(forever.getRefreshToken(), "r");
    EXPECT_EQ(forever.segments, "");
    EXPECT_EQ(forever.expiresAt, 0);

    // Read before parsing, so expiresAt cannot fall below now + 3600; the upper bound allows two
    // seconds for a slow run.
    const int64_t now = std::time(nullptr);
    const SessionTokens hour =
        parseAccessResponse(R"({"accessToken":"a","refreshToken":"r","expiresIn":3600,"segment":"gold"})");
    EXPECT_EQ(hour.segments, "gold");
    EXPECT_GE(hour.expiresAt, now + 3600);
    EXPECT_LE(hour.expiresAt, now + 3602);
}

TEST(AccessResponse, FailsWithThePartsMessages)
{
    // Missing fields, wrong types and non-objects share the parse message. An empty token of
    // either kind gives the access token message.
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "JSON parse error when parsing access response"},
        {R"({"accessToken":"a","refreshToken":"r"})", "JSON parse error when parsing access response"},
        {R"({"accessToken":"a","refreshToken":7,"expiresIn":1})", "JSON parse error when parsing access response"},
        {R"({"accessToken":"a","refreshToken":"r","expiresIn":"1"})", "JSON parse error when parsing access response"},
        {R"([1])", "JSON parse error when parsing access response"},
        {R"({"accessToken":"a","refreshToken":"","expiresIn":1})", "Server responded with empty access token"},
        {R"({"accessToken":"","refreshToken":"r","expiresIn":1})", "Server responded with empty access token"},
    };
    for (const auto& [text, message] : cases) {
        try {
            parseAccessResponse(text);
            // Without this, a call that threw nothing would pass unnoticed.
            ADD_FAILURE() << "no exception for " << text;
        } catch (const zcs::Exception& error) {
            EXPECT_STREQ(error.what(), message) << text;
            EXPECT_EQ(error.getCode(), -1);
        }
    }
}

TEST(LoginAnswer, JoinsSegmentsAndTakesTheAuthorisation)
{
    const util::JSON answer = util::JSON::parse(
        R"({"segments":[3,17],"userAuth":{"accessToken":"a","refreshToken":"r","expiresIn":-10}})");
    const int64_t now = std::time(nullptr);
    const SessionTokens tokens = SessionTokens::fromJson(answer);
    EXPECT_EQ(tokens.segments, "3, 17");
    EXPECT_EQ(tokens.accessToken, "a");
    EXPECT_EQ(tokens.refreshToken, "r");
    // A negative lifetime is kept: -10 gives a time already past, with one second of slack.
    EXPECT_LE(tokens.expiresAt, now - 9);

    EXPECT_EQ(SessionTokens::fromJson(util::JSON::parse(
                  R"({"segments":[],"userAuth":{"accessToken":"a","refreshToken":"r","expiresIn":1}})"))
                  .segments,
              "");
    EXPECT_THROW(SessionTokens::fromJson(util::JSON::parse(R"({"segments":["3"],"userAuth":{}})")),
                 util::JSON::JSONException);
    EXPECT_THROW(SessionTokens::fromJson(util::JSON::parse(R"({"segments":[]})")), util::JSON::JSONException);
}
