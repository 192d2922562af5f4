/*
 * Checks the text helpers for splitting, parsing, number output, lower case and printf-style
 * printing against fixed results, with the weight on limits and empty input.
 */
#include "tarnel/modules/lang/Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

TEST(LangText, SplitKeepsEmptyPiecesAtEitherEnd)
{
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // There is one piece more than there are separators: a::b::::c holds three, which gives four
    // pieces, the third of them empty. Empty text gives one empty piece.
    const Case cases[] = {
        {"a.b.", ".", {"a", "b", ""}},
        {".a", ".", {"", "a"}},
        {"", ".", {""}},
        {"abc", ".", {"abc"}},
        {"a::b::::c", "::", {"a", "b", "", "c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lang::split(c.text, c.separator), c.pieces) << c.text;
}

TEST(LangText, ParseUnsignedReportsCharactersUsedAndFailures)
{
    std::size_t used = 0;
    EXPECT_EQ(lang::parseUnsigned("12x", &used, 10), 12u);
    // Parsing stopped at the x, after two digits.
    EXPECT_EQ(used, 2u);
    EXPECT_EQ(lang::parseUnsigned("ff", &used, 16), 255u);
    EXPECT_EQ(lang::parseUnsigned("18446744073709551615"), 18446744073709551615u);
    try {
        lang::parseUnsigned("x");
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "could not convert 'x' to number");
    }
    try {
        // One more than the largest 64-bit value parsed above.
        lang::parseUnsigned("18446744073709551616");
        FAIL();
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "data type cannot represent '18446744073709551616'");
    }
}

TEST(LangText, NumbersAndCase)
{
    EXPECT_EQ(lang::toString(int32_t{-42}), "-42");
    // The lowest value has no positive counterpart, so simply negating it would overflow.
    EXPECT_EQ(lang::toString(LONG_MIN), std::to_string(LONG_MIN));
    EXPECT_EQ(lang::toString(LLONG_MAX), std::to_string(LLONG_MAX));
    EXPECT_EQ(lang::toString(ULONG_MAX), std::to_string(ULONG_MAX));
    // The last two bytes are a capital letter in UTF-8 and stay as they are; only ASCII letters
    // change.
    EXPECT_EQ(lang::toLower("MiXeD 123 \xC3\x84"), "mixed 123 \xC3\x84");
}

TEST(LangText, PrintToReplacesTheTargetAndGrowsIt)
{
    std::string target = "old content that is long";
    EXPECT_EQ(lang::printTo(target, "%d-%s", 7, "x"), 3);
    EXPECT_EQ(target, "7-x");
    const std::string wide(1000, 'w');
    // A thousand characters and two brackets, with the terminator not counted.
    EXPECT_EQ(lang::printTo(target, "<%s>", wide.c_str()), 1002);
    EXPECT_EQ(target, "<" + wide + ">");
    // The width of five includes the point, so 3.1 gets two leading zeros.
    EXPECT_EQ(lang::printToString("%05.1f", 3.14159), "003.1");
    EXPECT_EQ(lang::printToString("%s", ""), "");
}
