/*
 * Checks how %-conversions in a text are filled: FillArguments takes an array of strings with a
 * count, ApplyParameters one value or none. The expected texts fix the rules: a conversion without
 * an argument yields nothing, unknown conversions pass through unchanged, and long results are cut
 * between characters.
 */
#include "engine/Localization/LocalizationHelper.h"
#include "engine/Localization/TextFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Engine {
namespace {

TEST(FillArguments, TakesOnlyTheArgumentsGiven)
{
    // Both strings are there in every case, so the cases with a count of 1 or 0 show that the
    // count, not the array, limits what is used.
    const String two[] = {"02", "05"};
    const struct {
        const char* format;
        uint32_t count;
        const char* expected;
    } cases[] = {
        {"%s Days, %s Hours", 2, "02 Days, 05 Hours"},
        {"%2$s h %1$s d", 2, "05 h 02 d"},
        {"100%% sure %d", 1, "100% sure 02"},
        // Translated text is data: nothing but our conversions is interpreted.
        {"%s%s%n", 1, "02%n"},
        {"%x %p %.9999s %*d %", 2, "%x %p %.9999s %*d %"},
        {"%3$s|%0$s|%s", 2, "|%0$s|02"},
        {"no arguments %s", 0, "no arguments "},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FillArguments(c.format, two, c.count).CStr(), c.expected) << c.format;
}

TEST(FillArguments, CutsLongResultsAtACharacterBoundary)
{
    const String wide("\xC3\xA9"); // two bytes
    std::string format = "x";
    for (int i = 0; i < 200; ++i)
        format += "%s";
    const String result = FillArguments(format.c_str(), &wide, 1);
    EXPECT_EQ(result.NumBytes(), 3u) << "one argument, the rest empty";
    const String many[] = {String(std::string(300, 'a').c_str())};
    EXPECT_EQ(FillArguments("%s", many, 1).NumBytes(), kFormattedTextLimit);
    std::string longWide = "a";
    for (int i = 0; i < 200; ++i)
        longWide += "\xC3\xA9";
    // The text has 1 + 200 * 2 = 401 bytes. The cut keeps the a and 127 pairs, 255 bytes; without
    // the a, 127 pairs give 254, since one more byte would split a pair.
    const String cut = FillArguments(longWide.c_str(), nullptr, 0);
    EXPECT_EQ(cut.NumBytes(), 255u);
    const String cutEven = FillArguments(longWide.substr(1).c_str(), nullptr, 0);
    EXPECT_EQ(cutEven.NumBytes(), 254u) << "a two-byte character is not split";
}

TEST(ApplyParameters, FillsOneValue)
{
    EXPECT_STREQ(ApplyParameters("Level %d", 12).CStr(), "Level 12");
    EXPECT_STREQ(ApplyParameters("Hi %s%n", String("Ann")).CStr(), "Hi Ann%n");
    EXPECT_STREQ(ApplyParameters("plain").CStr(), "plain");
}

TEST(ApplyParametersDeathTest, TextOf256BytesStops)
{
    // The text has no conversion in it, so its length alone must end the process.
    const String text(std::string(256, 'a').c_str());
    EXPECT_DEATH(ApplyParameters(text), "");
    EXPECT_DEATH(ApplyParameters(text, 1), "");
}

} // namespace
} // namespace Kelvane::Engine
