/*
 * Tests what JSON::parse accepts, what it reports on failure, and whether the writer's text
 * survives being parsed again. Errors are compared by reason, line and excerpt. Numbers are read
 * through both their integer and floating-point members, which can differ. The last tests push
 * nesting and size to extremes, where the parser must throw or succeed rather than exhaust the
 * stack.
 */
#include "tarnel/modules/util/JSON.h"

#include <gtest/gtest.h>

#include <cmath>

using util::JSON;

namespace {

// One malformed text and the three parts expected in its ParseError; input is the excerpt the
// error quotes, not the text parsed.
struct ErrorCase {
    std::string text;
    const char* reason;
    uint64_t line;
    std::string input;
};

} // namespace

TEST(JSONRead, ErrorsCarryReasonLineAndExcerpt)
{
    // The excerpt begins where parsing stopped and ends at the line's end or after 80 characters:
    // \"3 4\" on the third line yields just \"4\", and a run of 100 digits yields 80. At the end
    // of the text it is the word EOF. Trailing text is worded differently after a scalar
    // (\"Expected EOF\") and after an array (\"Expecting EOF\").
    const ErrorCase cases[] = {
        {"", "Unexpected EOF", 1, "EOF"},
        {"  \n ", "Unexpected EOF", 2, "EOF"},
        {"42 x", "Expected EOF", 1, "x"},
        {"[1] x", "Expecting EOF", 1, "x"},
        {"[1,]", "Unexpected closing brace", 1, "]"},
        {"{\"a\":1,}", "Unexpected closing brace", 1, "}"},
        {"[,1]", "Unexpected delimiter ','", 1, ",1]"},
        {"[1 2]", "Expected ','", 1, "2]"},
        {"{\"a\":1 \"b\":2}", "Expected ','", 1, "\"b\":2}"},
        {"[}", "Mismatched closing brace/bracket", 1, "}"},
        {"]", "Unexpected character", 1, "]"},
        {"[1", "Unexpected EOF", 1, "EOF"},
        {"{1}", "Value missing key", 1, "1}"},
        {"{\"a\" 1}", "Expected ':'", 1, " 1}"},
        {"{\"a\":1,\"a\":2}", "Duplicate key in JSON object", 1, "2}"},
        {"{\"x\":1,\"a\":}", "Unexpected closing brace", 1, "}"},
        {"[1.5.5]", "Bad floating-point number", 1, "1.5.5]"},
        {"[0x1.8p3]", "Bad floating-point number", 1, "0x1.8p3]"},
        {"[12a]", "Bad integer number", 1, "12a]"},
        {"[truex]", "Unexpected character", 1, "x]"},
        {"[nul]", "Unknown identifier", 1, "nul]"},
        {"tru", "Unknown identifier", 1, "tru"},
        {"[\"abc", "Unterminated string", 1, "\"abc"},
        {"\"a\\u12\"", "Truncated escape sequence", 1, "\\u12\""},
        {"\"a\\q\"", "Invalid escape sequence", 1, "\\q\""},
        {"\"\\u12G4\"", "Bad unicode codepoint", 1, "\\u12G4\""},
        {"[1,\n2,\n3 4\n]", "Expected ','", 3, "4"},
        {"[\n\n" + std::string(100, '1') + "x]", "Bad floating-point number", 3, std::string(80, '1')},
        {"[:]", "Unexpected character", 1, ":]"},
        {"\xEF\xBB\xBF{}", "Unexpected character", 1, "\xEF\xBB\xBF{}"},
    };
    for (const ErrorCase& c : cases) {
        try {
            JSON::parse(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const JSON::ParseError& e) {
            EXPECT_EQ(e.getReason(), c.reason) << c.text;
            EXPECT_EQ(e.getLine(), c.line) << c.text;
            EXPECT_EQ(e.getInput(), c.input) << c.text;
            // what() is assembled from the same three parts, so changing its layout breaks each
            // row.
            EXPECT_EQ(std::string(e.what()), "Parsing JSON failed!\nReason: " + std::string(c.reason) + "\nInput: \"" +
                                                  c.input + "\" on line " + std::to_string(c.line));
        }
    }
}

TEST(JSONRead, ScalarsAndLeniencies)
{
    EXPECT_EQ(JSON::parse("42").asNumber().i, 42);
    EXPECT_TRUE(JSON::parse(" true ").asBool());
    EXPECT_EQ(JSON::parse("null").getType(), JSON::Null);
    EXPECT_EQ(JSON::parse("\"s\"").asString(), "s");
    // A lone minus sign reads as zero, and leading zeros do not make a number octal.
    EXPECT_EQ(JSON::parse("[-]").asArray()[0].asNumber().i, 0);
    EXPECT_EQ(JSON::parse("[007]").asArray()[0].asNumber().i, 7);
    // A name directly followed by the end of a just-opened object is dropped.
    EXPECT_TRUE(JSON::parse("{\"a\":}").asObject().empty());
    // The inner object closes empty and the outer one still reads b. After an earlier member the
    // same form is an error, as the row with \"x\":1 in the error table shows.
    EXPECT_EQ(JSON::parse("{\"k\":{\"a\":},\"b\":1}").get<float>("b"), 1.0f);
}

TEST(JSONRead, NumbersAtTheLimits)
{
    // The integer saturates and drops fractions toward zero: 2^63 becomes INT64_MAX, -2.75 becomes
    // -2. 9007199254740993 is 2^53 + 1, which no double can hold, so the double rounds to ...992
    // while the integer stays exact. 1e400 overflows to infinity.
    const struct {
        const char* text;
        int64_t integer;
        double value;
    } cases[] = {
        {"9223372036854775807", INT64_MAX, 9223372036854775807.0},
        {"-9223372036854775808", INT64_MIN, -9223372036854775808.0},
        {"9223372036854775808", INT64_MAX, 9223372036854775808.0},
        {"-123456789012345678", -123456789012345678, -123456789012345678.0},
        {"9007199254740993", 9007199254740993, 9007199254740992.0},
        {"-2.75", -2, -2.75},
        {"1e400", INT64_MAX, HUGE_VAL},
        {"1E-2", 0, 0.01},
    };
    for (const auto& c : cases) {
        const JSON number = JSON::parse(c.text);
        EXPECT_EQ(number.asNumber().i, c.integer) << c.text;
        EXPECT_EQ(number.asNumber().d, c.value) << c.text;
    }
}

TEST(JSONRead, StringEscapes)
{
    EXPECT_EQ(JSON::parse("\"\\u00e9\"").asString(), "\xC3\xA9");
    // These sit at the edges of the UTF-8 lengths: 07FF is the last code point of two bytes, FFFF
    // the last of three.
    EXPECT_EQ(JSON::parse("\"\\u0041\\u07FF\\uFFFF\"").asString(), "A\xDF\xBF\xEF\xBF\xBF");
    // The length is given because the decoded string contains a zero byte that would end a plain
    // literal.
    EXPECT_EQ(JSON::parse("\"a\\u0000b\"").asString(), std::string("a\0b", 3));
    EXPECT_EQ(JSON::parse("\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"").asString(), "\"/\\\b\f\n\r\t");
    // Pairs become one four-byte character; lone halves the replacement character.
    EXPECT_EQ(JSON::parse("\"\\ud83d\\ude00\"").asString(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(JSON::parse("\"\\ud83dx\\ude00\"").asString(), "\xEF\xBF\xBDx\xEF\xBF\xBD");
    // Raw bytes pass as they are, control characters included.
    EXPECT_EQ(JSON::parse("\"\x01\xFF\"").asString(), "\x01\xFF");
}

TEST(JSONRead, RoundTripsDocuments)
{
    const char* documents[] = {
        "{}",
        "[]",
        "[[],{},[[]]]",
        "{\"\":\"\",\"B\":null,\"a\":[true,false,null]}",
        "[0,-1,9223372036854775807,-9223372036854775808,9007199254740993]",
        "[0.1,2.5,-1.5e-300,1.797693134862316e+308,1e+20]",
        "\"\\\"\\\\\\b\\f\\n\\r\\t\\u0000\\u001F\\u007F\\u00E9\\u20AC\\uD83D\\uDE00/\"",
        "{\"nested\":{\"deeper\":{\"list\":[{\"x\":1},{\"y\":\"\\u00FF\"}]}}}",
    };
    // Each text is already in the writer's own form, with sorted members, upper-case escapes and
    // no spaces, so it must come back byte for byte. The second check goes through the other
    // layout, toString(1), and back.
    for (const char* document : documents) {
        const JSON value = JSON::parse(document);
        EXPECT_EQ(value.toString(0), document);
        EXPECT_EQ(JSON::parse(value.toString(1)).toString(0), document);
    }
}

TEST(JSONRead, SortsMembersWhateverTheInputOrder)
{
    // Names sort by character code, so 'B' (66) comes before 'a' (97).
    EXPECT_EQ(JSON::parse("{\"b\":1, \"a\" : 2,\n\"B\":3}").toString(0), "{\"B\":3,\"a\":2,\"b\":1}");
}

TEST(JSONRead, DeepAndLargeInputsFailOrPassCleanly)
{
    // Exactly kMaxDepth levels must still parse; the limit itself is allowed.
    const std::string deepest = std::string(JSON::kMaxDepth, '[') + std::string(JSON::kMaxDepth, ']');
    EXPECT_EQ(JSON::parse(deepest).toString(0), deepest);

    // A million levels must end in a ParseError, which means the depth check has to act before
    // recursion uses up the stack.
    const std::string tooDeep = std::string(1000000, '[') + std::string(1000000, ']');
    try {
        JSON::parse(tooDeep);
        ADD_FAILURE() << "no error";
    } catch (const JSON::ParseError& e) {
        EXPECT_EQ(e.getReason(), "Nesting too deep");
    }
    EXPECT_THROW(JSON::parse(std::string(1000000, '{')), JSON::ParseError);

    // Separators alone reserve nothing: only values are counted.
    EXPECT_THROW(JSON::parse("[" + std::string(5000000, ',') + "]"), JSON::ParseError);

    std::string many = "[";
    for (int i = 0; i < 100000; ++i)
        many += "{\"k\":\"v\"},";
    // Replaces the last trailing comma, since a comma before the closing bracket is an error.
    many.back() = ']';
    EXPECT_EQ(JSON::parse(many).asArray().size(), 100000u);
}
