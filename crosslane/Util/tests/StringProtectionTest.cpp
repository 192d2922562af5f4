/*
 * Tests both encodings by exact output, by round trip and by damage. The number text tests fix the
 * group layout, the padding and the rule that a refused text leaves the output as it was. The XOR
 * tests recompute the check by hand and show that a buffer with a wrong check is decoded all the
 * same.
 */
#include "crosslane/Util/StringProtection.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Crosslane_Legacy {
namespace {

TEST(NumberText, EncodesPaddedWordsAndTheirXor)
{
    // Four blanks are the word 0x20202020 = 538976288; the check of one word is itself.
    EXPECT_EQ(EncryptStringToU32NumbersAndCRCText(""), "-538976288-538976288");
    // "abcd" is 0x64636261 = 1684234849, then a word of padding, then the XOR.
    const std::string abcd = EncryptStringToU32NumbersAndCRCText("abcd");
    // The XOR is 0x44434241 = 1145258561, which has all ten digits, so to_string needs no "-" fill
    // to match the group.
    EXPECT_EQ(abcd, "1684234849-538976288" + std::to_string(1684234849u ^ 538976288u));
    EXPECT_EQ(abcd.size(), 30u);
    // Small words are filled with "-" on the left.
    EXPECT_EQ(EncryptStringToU32NumbersAndCRCText(std::string("\x01\x00\x00\x00", 4)).substr(0, 10), "---------1");
}

TEST(NumberText, DecodesToTheTextWithItsPadding)
{
    for (const std::string text : {"", "a", "abc", "abcd", "{\"key\": [1, 2, 3]}", "\xff\xfe\x80"}) {
        std::string decoded = "unchanged";
        ASSERT_TRUE(DecryptStringFromU32NumbersAndCRCText(EncryptStringToU32NumbersAndCRCText(text), decoded));
        // Between 1 and 4: three characters get one blank, four get four. The decoder does not
        // strip them, so a caller sees them.
        const size_t padding = 4 - text.size() % 4;
        EXPECT_EQ(decoded, text + std::string(padding, ' '));
    }
}

TEST(NumberText, RejectsBadLengthsAndChangedDigitsLeavingTheOutput)
{
    std::string out = "kept";
    EXPECT_FALSE(DecryptStringFromU32NumbersAndCRCText("", out));
    EXPECT_FALSE(DecryptStringFromU32NumbersAndCRCText(std::string(25, '1'), out));
    // Nine characters, one short of a group; the two calls above cover no characters and two and a
    // half groups.
    EXPECT_FALSE(DecryptStringFromU32NumbersAndCRCText("-53897628", out));

    const std::string good = EncryptStringToU32NumbersAndCRCText("settings text");
    for (size_t i = 0; i < good.size(); ++i) {
        std::string changed = good;
        // A "7" becomes "8" and anything else "7", so every position really changes. One changed
        // digit moves a group by 1 to 9 times a power of ten up to 10^9, which is not a multiple
        // of 2^32, so the check must notice.
        changed[i] = changed[i] == '7' ? '8' : '7';
        EXPECT_FALSE(DecryptStringFromU32NumbersAndCRCText(changed, out)) << "digit " << i;
    }
    // A group that holds no number reads as 0, which fails the check.
    std::string letters = good;
    letters.replace(0, 10, "abcdefghij");
    EXPECT_FALSE(DecryptStringFromU32NumbersAndCRCText(letters, out));
    EXPECT_EQ(out, "kept");
}

TEST(NumberText, ACheckOnlyTextIsTheEmptyText)
{
    // One group means no words, and the XOR of none is 0. The encoder does not produce this text,
    // since it pads "" to a whole word.
    std::string out = "kept";
    EXPECT_TRUE(DecryptStringFromU32NumbersAndCRCText("---------0", out));
    EXPECT_EQ(out, "");
}

TEST(XorCheck, OneByteKeyXorsEveryByteAndRoundTrips)
{
    std::string data = "hello, save";
    const std::string original = data;
    int32_t check = 0;
    ASSERT_TRUE(EncryptStringWithXORAndGetCRC(data.data(), int32_t(data.size()), check, "K", 1));
    int32_t expected = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        // For example 'h' (0x68) XOR 'K' (0x4b) is 0x23, '#'.
        EXPECT_EQ(data[i], char(original[i] ^ 'K'));
        expected ^= int32_t(int8_t(data[i]));
    }
    EXPECT_EQ(check, expected);
    EXPECT_TRUE(DenryptStringWithXORAndCheckCRC(data.data(), int32_t(data.size()), check, "K", 1));
    EXPECT_EQ(data, original);
}

TEST(XorCheck, HighBytesWidenAsSignedAndTamperingFailsButStillDecodes)
{
    // Twelve bytes against 27 of data, so the key wraps twice.
    const std::string key = "a longer key";
    std::string data = "\x7f\x80\xff text with high bytes \xc3\xa9";
    const std::string original = data;
    int32_t check = 0;
    EncryptStringWithXORAndGetCRC(data.data(), int32_t(data.size()), check, key.data(), int32_t(key.size()));
    std::string tampered = data;
    // Flipping one bit of one encoded byte flips the same bit of the check and, after decoding, of
    // that byte alone.
    tampered[5] = char(tampered[5] ^ 0x01);
    EXPECT_FALSE(DenryptStringWithXORAndCheckCRC(tampered.data(), int32_t(tampered.size()), check, key.data(),
                                                 int32_t(key.size())));
    EXPECT_EQ(tampered[5], char(original[5] ^ 0x01));
    EXPECT_TRUE(DenryptStringWithXORAndCheckCRC(data.data(), int32_t(data.size()), check, key.data(),
                                                int32_t(key.size())));
    EXPECT_EQ(data, original);
}

} // namespace
} // namespace Kelvane::Crosslane_Legacy
