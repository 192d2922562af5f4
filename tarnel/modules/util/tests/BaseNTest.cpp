/*
 * Pins down the Hex and Base64Url codecs: exact encodings, what decoding forgives, what it
 * refuses, and round trips of random bytes. The tables hold raw bytes beside their text and are
 * checked in both directions.
 */
#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/util/BaseN.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using util::Base64Url;
using util::Hex;

struct Case {
    std::string bytes;
    std::string text;
};

TEST(BaseN, EncodesAndDecodesTheTable)
{
    // The explicit length keeps the leading zero byte, at which a plain literal would end.
    const Case hex[] = {{"", ""}, {std::string("\x00\xCD\xFF", 3), "00CDFF"}, {"\x12\xAB", "12AB"}};
    for (const Case& c : hex) {
        EXPECT_EQ(Hex::encode(c.bytes), c.text);
        EXPECT_EQ(Hex::decode(c.text), c.bytes);
    }
    // The last entry reaches the URL alphabet's own characters: FB FF splits into 62, 63 and 60,
    // giving '-', '_' and '8'.
    const Case base64[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "-_8="},
    };
    for (const Case& c : base64) {
        EXPECT_EQ(Base64Url::encode(c.bytes), c.text);
        EXPECT_EQ(Base64Url::decode(c.text), c.bytes);
    }
    EXPECT_EQ(Hex::sm_encodedBlockSize, 4);
    EXPECT_EQ(Base64Url::sm_encodedBlockSize, 6);
}

TEST(BaseN, DecodingToleratesMissingPaddingWhitespaceAndStrayBits)
{
    // The third digit supplies only four bits, not a full byte, and is dropped.
    EXPECT_EQ(Hex::decode("CDE"), "\xCD");
    EXPECT_EQ(Hex::decode("C D\n"), "\xCD");
    EXPECT_EQ(Base64Url::decode("Zg="), "f");
    EXPECT_EQ(Base64Url::decode("Zg"), "f");
    EXPECT_EQ(Base64Url::decode("Zm9v\nYmFy"), "foobar");
    EXPECT_EQ(Base64Url::decode("Z"), "");
}

TEST(BaseN, RejectsCharactersOutsideTheAlphabet)
{
    // Lower-case digits are refused, and so is a tab, although space and newline are skipped. The
    // message gives the character's decimal code.
    const std::pair<std::string, int> hexBad[] = {{"00cdff", 'c'}, {"0G", 'G'}, {"\t0", 9}};
    for (const auto& [text, code] : hexBad) {
        try {
            Hex::decode(text);
            ADD_FAILURE() << text;
        } catch (const lang::Exception& error) {
            EXPECT_EQ(std::string(error.what()), "BaseN::decode: Bad character in input: " + std::to_string(code));
        }
    }
    for (std::string text : {"ab+c", "ab/c", "ab\x80" "c"})
        EXPECT_THROW(Base64Url::decode(text), lang::Exception) << text;
}

TEST(BaseN, RoundTripsRandomBytes)
{
    std::mt19937 random(5);
    for (int round = 0; round < 100; ++round) {
        // Lengths run from 0 to 49, so the empty string and each padding length can occur.
        std::string bytes(random() % 50, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        EXPECT_EQ(Base64Url::decode(Base64Url::encode(bytes)), bytes);
        EXPECT_EQ(Hex::decode(Hex::encode(bytes)), bytes);
    }
}

} // namespace
