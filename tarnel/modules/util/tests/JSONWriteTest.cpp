/*
 * Pins down the exact text that toString writes, where 0 gives the compact form and 1 the form
 * indented with tabs. Numbers and strings are checked from tables of value and expected text, and
 * a failing row prints its expected text. The last test goes the whole way round, from text to
 * value to text and back.
 */
#include "tarnel/modules/util/JSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using util::JSON;
using util::detail::json_number;

namespace {

// "b" is added before "a", so the expected texts also show that members are written in sorted
// order.
JSON sample()
{
    JSON value;
    value["b"][0] = JSON(true);
    value["b"][1] = JSON();
    value["a"] = JSON(json_number::fromInteger(1));
    return value;
}

} // namespace

TEST(JSONWrite, CompactAndPrettyLayouts)
{
    EXPECT_EQ(sample().toString(0), "{\"a\":1,\"b\":[true,null]}");
    EXPECT_EQ(sample().toString(1), "{\n\t\"a\": 1,\n\t\"b\": [\n\t\ttrue,\n\t\tnull\n\t]\n}");
    // An empty object still gets its line break and a lone tab in the indented form.
    EXPECT_EQ(JSON(JSON::Object).toString(1), "{\n\t\n}");
    EXPECT_EQ(JSON(JSON::Object).toString(0), "{}");
    EXPECT_EQ(JSON("top").toString(1), "\"top\"");

    JSON emptyName;
    emptyName[""] = JSON(false);
    EXPECT_EQ(emptyName.toString(0), "{\"\":false}");
}

TEST(JSONWrite, NumbersTable)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 9007199254740993 is 2^53 + 1, which no double can hold, so its exact text must come from the
    // integer half. In the last row the halves disagree, 5 against 3.0, and the double is the one
    // written.
    const struct {
        json_number number;
        const char* text;
    } cases[] = {
        {json_number::fromDouble(0.1), "0.1"},
        {json_number::fromDouble(1e20), "1e+20"},
        {json_number::fromDouble(2.5), "2.5"},
        {json_number::fromDouble(3.0), "3"},
        {json_number::fromDouble(-0.0), "0"},
        {json_number::fromDouble(std::nan("")), "0"},
        {json_number::fromDouble(inf), "1.797693134862316e+308"},
        {json_number::fromDouble(-inf), "-1.797693134862316e+308"},
        {json_number::fromInteger(9007199254740993), "9007199254740993"},
        {json_number::fromInteger(INT64_MIN), "-9223372036854775808"},
        {json_number::fromDouble(1.0 / 3.0), "0.3333333333333333"},
        {json_number::fromDouble(1e19), "1e+19"},
        {json_number{5, 3.0}, "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JSON(c.number).toString(0), c.text) << c.text;
}

TEST(JSONWrite, StringsEscapeToPrintableAscii)
{
    // Code points above U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
    // upper ten bits 0x3D give D83D and lower ten bits 0x200 give DE00.
    const struct {
        std::string value;
        const char* text;
    } cases[] = {
        {"\xC3\xA9", "\"\\u00E9\""},
        {"\x7F", "\"\\u007F\""},
        {"a/b", "\"a/b\""},
        {"\"\\\b\f\n\r\t", "\"\\\"\\\\\\b\\f\\n\\r\\t\""},
        {std::string("\0\x01", 2), "\"\\u0000\\u0001\""},
        {"\xF0\x9F\x98\x80", "\"\\uD83D\\uDE00\""},
        // Plain runs around escapes, before and after the first byte beyond ASCII.
        {"ab\"c\xC3\xA9" "d\n/", "\"ab\\\"c\\u00E9d\\n/\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JSON(c.value).toString(0), c.text) << c.text;

    JSON named;
    named["\xC3\xA9\""] = JSON(1 == 1);
    EXPECT_EQ(named.toString(0), "{\"\\u00E9\\\"\":true}");
}

TEST(JSONWrite, BytesThatAreNotUtf8AreKeptSoTheTextReadsBackTheSame)
{
    // Two names that differ only in bytes that are not UTF-8 stay two names.
    const std::string text = "{\"id\\u00E9\xFE\":\"\xE2\x82\",\"id\\u00E9\xFF\":\"a\x80" "b\"}";
    const JSON value = JSON::parse(text);
    const std::string written = value.toString(0);
    EXPECT_EQ(written, text);
    const JSON again = JSON::parse(written);
    EXPECT_EQ(again.getString("id\xC3\xA9\xFF"), "a\x80" "b");
    EXPECT_EQ(again.getString("id\xC3\xA9\xFE"), "\xE2\x82");
}
