/*
 * Checks the helpers for URL encoding, query text, time zone offset, device id and current time.
 * The offset test changes the process-wide TZ variable for each case and puts the earlier state
 * back at the end, while the clock test compares readings of the wall clock and the uptime.
 */
#include "tarnel/modules/lang/Time.h"
#include "zcs/core/Utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <thread>

using namespace zcs::core;

TEST(UrlEncoding, KeepsUnreservedAndEscapesEveryOtherByte)
{
    // The NUL case gives its length, as a plain literal would end at the NUL and become the empty
    // text. C3 A9 is one UTF-8 character, yet each of its two bytes gets its own escape.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"a&b=c", "a%26b%3Dc"},
        {"x y\n", "x%20y%0A"},
        {std::string("\0", 1), "%00"},
        {"\xC3\xA9", "%C3%A9"},
        {"/?#+%", "%2F%3F%23%2B%25"},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(urlEncode(text), encoded) << text;
}

TEST(QueryText, JoinsEncodedPairsInListOrder)
{
    EXPECT_EQ(toQueryString({}), "");
    EXPECT_EQ(toQueryString({{"a", "1"}, {"b", "x y"}}), "a=1&b=x%20y");
    EXPECT_EQ(toQueryString({{"b", "2"}, {"a", "1"}, {"b", ""}}), "b=2&a=1&b=");
    EXPECT_EQ(appendQueryParameter("a=1", {"k&", "v"}), "a=1&k%26=v");
}

TEST(QueryText, SetParameterChangesEveryPairOfTheNameOrAppends)
{
    ParameterList list = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
    setParameter(list, "a", "9");
    EXPECT_EQ(list, (ParameterList{{"a", "9"}, {"b", "2"}, {"a", "9"}}));
    setParameter(list, "c", "4");
    EXPECT_EQ(list.back(), (std::pair<std::string, std::string>{"c", "4"}));
}

TEST(UtcOffset, IsTheStandardTimeOffsetWhateverTheSeason)
{
    const char* previous = std::getenv("TZ");
    // Copied, because a later setenv may overwrite the text getenv pointed to.
    const std::string kept = previous != nullptr ? previous : "";
    // POSIX zone texts count hours west of Greenwich as positive, so <-05>5 means -18000 seconds
    // and CET-1 means +3600.
    const std::pair<const char*, int64_t> zones[] = {
        {"UTC0", 0},
        {"<-05>5", -5 * 3600},
        // One hour east with daylight saving in force all year round.
        {"XST-1XDT,J1/0,J365/25", 3600},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 3600},
    };
    for (const auto& [zone, offset] : zones) {
        setenv("TZ", zone, 1);
        // Makes the C library read the changed TZ before the offset is asked for.
        tzset();
        EXPECT_EQ(utcOffsetSeconds(), offset) << zone;
        EXPECT_EQ(utcOffsetText(), std::to_string(offset)) << zone;
    }
    if (previous != nullptr)
        setenv("TZ", kept.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(DeviceId, IsFortyUpperCaseHexDigitsAndStable)
{
    const std::string id = getDeviceId();
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{40}"))) << id;
    EXPECT_EQ(getDeviceId(), id);
}

TEST(CurrentTime, FollowsTheUptimeFromTheWallClockAtFirstUse)
{
    // std::time drops the fraction of a second, so wall may lag by up to 999 ms; the 2000 ms
    // tolerance leaves room for that.
    const int64_t wall = static_cast<int64_t>(std::time(nullptr)) * 1000;
    const int64_t stamp = currentTimeMillis();
    EXPECT_NEAR(static_cast<double>(stamp), static_cast<double>(wall), 2000.0);
    // The uptime read around both stamps bounds how far they are apart, however long this
    // thread waited to run again.
    const int64_t before = lang::uptimeMillis();
    const int64_t first = currentTimeMillis();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int64_t later = currentTimeMillis();
    const int64_t after = lang::uptimeMillis();
    EXPECT_GE(later - first, 50);
    EXPECT_LE(later - first, after - before);
}
