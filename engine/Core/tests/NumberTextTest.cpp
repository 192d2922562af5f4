/*
 * Checks conversion between numbers and text in both directions, then round trips through both.
 * The tables pin down the unusual results as well as the plain ones, such as cut digits, wrapped
 * integers and fixed answers for values out of range, so that a swap for C library functions would
 * show up here.
 */
#include "engine/Core/NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Kelvane::Engine;

TEST(ParseInt, ReadsOptionalMinusAndDigitsOnly)
{
    struct Case {
        const char* text;
        int64_t value;
    };
    // Neither a plus sign nor a leading space is skipped, so both give 0, whereas ParseFloat
    // accepts them.
    const Case cases[] = {
        {"0", 0},       {"123", 123}, {"-45", -45},    {"12ab", 12},       {"", 0},
        {"abc", 0},     {"+5", 0},    {" 5", 0},       {"-", 0},           {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseInt(c.text), static_cast<int32_t>(c.value)) << c.text;
        EXPECT_EQ(ParseInt64(c.text), c.value) << c.text;
    }
    EXPECT_EQ(ParseInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(ParseInt(nullptr), 0);
    // Overlong digits wrap instead of failing.
    EXPECT_EQ(ParseInt("4294967297"), 1);
    // Fifty digits overflow 64 bits many times over. The call just has to return; its value is not
    // checked.
    ParseInt64("99999999999999999999999999999999999999999999999999");
}

TEST(ParseFloat, FollowsTheDecimalRulesAndReportsTheEnd)
{
    struct Case {
        const char* text;
        float value;
        int used; // bytes consumed; -1 for all
    };
    // The count includes skipped spaces and a sign even when no digit follows, so "  -abc" uses 3
    // bytes. Exponents as large as 200 give FLT_MAX whatever the sign of number or exponent, while
    // 1e40 is computed and overflows to infinity.
    const Case cases[] = {
        {"  -12.5e1x", -125.0f, 9},
        {".5", 0.5f, 2},
        {"5.", 5.0f, 2},
        {"abc", 0.0f, 0},
        {"  -abc", 0.0f, 3},
        {"-.x", 0.0f, 2},
        {"1e200", FLT_MAX, 5},
        {"1e-200", FLT_MAX, 6},
        {"-1e200", FLT_MAX, 6},
        {"5e", 5.0f, 2},
        {"5e+2", 500.0f, 4},
        {"+7", 7.0f, 2},
        {"\t\n1.25", 1.25f, 6},
        {"1e40", INFINITY, 4},
        {"1e-60", 0.0f, 5},
        {"0e100", 0.0f, 5},
        {"3.000000000000000000000000000000000000000000000001", 3.0f, -1},
        {"1e99999999999999999999", FLT_MAX, -1},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        const float value = ParseFloat(c.text, &end);
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
        EXPECT_EQ(end - c.text, c.used < 0 ? static_cast<long>(std::strlen(c.text)) : c.used) << c.text;
    }
    EXPECT_FLOAT_EQ(ParseFloat("0.1", nullptr), 0.1f);
    EXPECT_FLOAT_EQ(ParseFloat(std::string(300, '9').c_str(), nullptr), INFINITY);
}

TEST(FloatToText, CutsDigitsAndDropsTrailingZeros)
{
    struct Case {
        float value;
        int decimals;
        const char* text;
    };
    // Digits are cut and not rounded: 2.3f is stored as about 2.29999995 and prints as 2.299999.
    // The limit is the 32-bit integer range: 2147483520, the largest float below 2^31, still
    // prints, but 3e9 does not. With 0 decimals a fraction still leaves its point, as in "1.".
    const Case cases[] = {
        {0.5f, 6, "0.5"},     {-2.25f, 6, "-2.25"},       {3.0f, 6, "3"},          {1e-9f, 6, "0.0"},
        {-1e-9f, 6, "0.0"},   {3e9f, 6, "<too large>"},   {INFINITY, 6, "<too large>"},
        {NAN, 6, "<too large>"}, {0.1f, 6, "0.099999"},   {2.3f, 6, "2.299999"},   {0.001f, 3, "0.0"},
        {0.0f, 6, "0"},       {-0.0f, 6, "0"},            {1.5f, 0, "1."},         {100.25f, 1, "100.2"},
        {2147483520.0f, 2, "2147483520"}, {-1.0f, 6, "-1"},
    };
    for (const Case& c : cases) {
        char buffer[32];
        EXPECT_STREQ(FloatToText(buffer, c.decimals, c.value), c.text) << c.value;
    }
}

TEST(IntToString, WritesLowerCaseDigitsWithSignOnlyInBaseTen)
{
    struct Case {
        int64_t value;
        int base;
        const char* text;
    };
    // Outside base ten the magnitude is written without a sign, so -255 in base 16 is "ff". Bases
    // 1 and 17 give empty text.
    const Case cases[] = {
        {-255, 16, "ff"},  {-255, 10, "-255"}, {255, 1, ""},  {255, 17, ""},      {0, 10, "0"},
        {5, 2, "101"},     {-2147483648LL, 10, "-2147483648"}, {-2147483648LL, 2, "10000000000000000000000000000000"},
        {2147483647, 16, "7fffffff"},
    };
    for (const Case& c : cases) {
        // Base 2 needs the most room: 32 digits and the terminator, or 64 and the terminator for
        // the wide form.
        char buffer[33];
        EXPECT_STREQ(IntToString(static_cast<int32_t>(c.value), buffer, c.base), c.text);
        char wide[65];
        EXPECT_STREQ(Int64ToString(c.value, wide, c.base), c.text);
    }
    char wide[65];
    // The magnitude of INT64_MIN does not fit in int64_t, so simply negating the value would
    // overflow.
    EXPECT_STREQ(Int64ToString(INT64_MIN, wide, 10), "-9223372036854775808");
    EXPECT_STREQ(Int64ToString(-1, wide, 16), "1");
}

TEST(NumberText, IntegersAndFloatsRoundTrip)
{
    const int32_t integers[] = {0, 1, -1, 42, -9999, 123456789, INT32_MAX, INT32_MIN};
    for (int32_t value : integers) {
        char buffer[33];
        EXPECT_EQ(ParseInt(IntToString(value, buffer, 10)), value);
        const std::string hex = IntToString(value, buffer, 16);
        // Hex text carries no sign, so it is compared with the absolute value, taken in 64 bits
        // because that of INT32_MIN does not fit in 32.
        EXPECT_EQ(static_cast<int64_t>(std::stoull(hex, nullptr, 16)), std::llabs(value)) << hex;
    }
    // Values that take few binary fraction digits come back exactly.
    const float floats[] = {0.5f, -2.25f, 3.0f, 1024.125f, -0.0625f, 65535.75f};
    for (float value : floats) {
        char buffer[32];
        // Eight decimals are enough for these values: -0.0625 needs four.
        EXPECT_EQ(ParseFloat(FloatToText(buffer, 8, value), nullptr), value) << buffer;
    }
}
