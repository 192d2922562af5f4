/*
 * These tests hand command-line arguments to ParseHostOptions as a plain list and check the
 * HostOptions it fills in or the message it gives back. The first covers accepted input: every
 * value given, then the defaults when nothing is given. The second runs a table of bad arguments
 * and looks for a message that opens with the option at fault. Each parse starts from a fresh
 * HostOptions, so no value can carry over from an earlier one.
 */
#include "platform/host/HostOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Host {
namespace {

// Passes the vector on as a count and a pointer. The first element is already an option, so the
// parser must not expect a program name in front.
bool Parse(std::vector<const char*> _args, HostOptions& _options, std::string& _error)
{
    return ParseHostOptions(static_cast<int>(_args.size()), _args.data(), _options, _error);
}

TEST(HostOptions, ReadsEveryOption)
{
    HostOptions options;
    std::string error;
    // 2147483647 is the largest 32-bit signed value, the top of the range accepted for a seed. The
    // --until text has spaces and still arrives as one argument.
    ASSERT_TRUE(Parse({"--headless", "--frames", "120", "--screenshot", "shot.png", "--touches", "drag.touches",
                       "--size", "320x240", "--url", "https://example.org/invite?id=7", "--level", "levels/a.itx",
                       "--seed", "2147483647", "--record", "out.touches", "--draw-every", "30", "--real-time", "600",
                       "--levels", "3", "--until", "Title: Play is shown", "--after", "45"},
                      options, error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_FALSE(options.help);
    EXPECT_EQ(options.frames, 120u);
    EXPECT_EQ(options.screenshotPath, "shot.png");
    EXPECT_EQ(options.touchesPath, "drag.touches");
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 240);
    EXPECT_EQ(options.url, "https://example.org/invite?id=7");
    EXPECT_EQ(options.level, "levels/a.itx");
    EXPECT_EQ(options.seed, 2147483647);
    EXPECT_EQ(options.recordPath, "out.touches");
    EXPECT_EQ(options.drawEvery, 30u);
    EXPECT_EQ(options.realTimeFrames, 600u);
    EXPECT_EQ(options.levels, 3);
    EXPECT_EQ(options.untilLine, "Title: Play is shown");
    EXPECT_EQ(options.untilFrames, 45u);
    HostOptions clocked;
    ASSERT_TRUE(Parse({"--frame-clock"}, clocked, error)) << error;
    EXPECT_TRUE(clocked.frameClock);

    HostOptions defaults;
    // An empty list gives a count of zero, and the vector's data pointer may then be null, so the
    // parser must succeed without reading it.
    ASSERT_TRUE(Parse({}, defaults, error));
    EXPECT_FALSE(defaults.headless);
    EXPECT_EQ(defaults.frames, 0u);
    EXPECT_EQ(defaults.drawEvery, 1u);
    EXPECT_EQ(defaults.realTimeFrames, 0u);
    EXPECT_FALSE(defaults.frameClock) << "a player's window keeps the real clock";
    EXPECT_EQ(defaults.untilFrames, 1u) << "the frame after the line";
    EXPECT_TRUE(defaults.screenshotPath.empty());
    // The seed is optional rather than zero by default, which keeps "not given" apart from a given
    // seed of 0.
    EXPECT_FALSE(defaults.seed.has_value());
    EXPECT_EQ(defaults.levels, 1) << "a seeded run from the map ends with its first level";
    EXPECT_EQ(defaults.width, 0) << "not given: the program chooses";
    EXPECT_TRUE(defaults.level.empty());
}

TEST(HostOptions, RejectsBadArgumentsWithTheReason)
{
    struct Case
    {
        std::vector<const char*> args;
        const char* problem;
    };
    // An option at the end of the list and one followed by an empty string both count as lacking a
    // value. Numbers must be used up whole, so 12x and 7.5 fail, and 2147483648 is one past the
    // largest seed.
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"--frames"}, "--frames needs a value"},
        {{"--screenshot", ""}, "--screenshot needs a value"},
        {{"--frames", "0"}, "--frames '0'"},
        {{"--draw-every", "0"}, "--draw-every '0'"},
        {{"--real-time", "0"}, "--real-time '0'"},
        {{"--after", "0"}, "--after '0'"},
        {{"--frames", "-3"}, "--frames '-3'"},
        {{"--frames", "12x"}, "--frames '12x'"},
        {{"--frames", "99999999999999999999999"}, "--frames '99999999999999999999999'"},
        {{"--size", "640"}, "--size '640'"},
        {{"--size", "0x480"}, "--size '0x480'"},
        {{"--size", "640x-1"}, "--size '640x-1'"},
        {{"--size", "640x480x2"}, "--size '640x480x2'"},
        {{"--size", "99999x480"}, "--size '99999x480'"},
        {{"--seed", "-1"}, "--seed '-1'"},
        {{"--seed", "2147483648"}, "--seed '2147483648'"},
        {{"--seed", "7.5"}, "--seed '7.5'"},
        {{"--levels", "0"}, "--levels '0'"},
        {{"--levels", "10000"}, "--levels '10000'"},
        {{"--level"}, "--level needs a value"},
        {{"--record", ""}, "--record needs a value"},
    };
    for (const Case& c : cases)
    {
        HostOptions options;
        std::string error;
        EXPECT_FALSE(Parse(c.args, options, error)) << c.problem;
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the expected text but may go on after it.
        EXPECT_EQ(error.rfind(c.problem, 0), 0u) << error;
    }
}

} // namespace
} // namespace Kelvane::Host
