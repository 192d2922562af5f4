/*
 * Checks the SHA-1 functions against fixed vectors and against OpenSSL. opensslHex writes its
 * digest in upper case, as util::sha1Hex does, so the two compare as plain strings. The second
 * test also holds the portable routine against the default one on the same input.
 */
#include "tarnel/modules/util/Sha1.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <random>

namespace {

std::string opensslHex(const std::string& _bytes)
{
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(_bytes.data()), _bytes.size(), digest);
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : digest) {
        // The high half of the byte goes first, so 0xA9 becomes "A9".
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

TEST(Sha1, MatchesTheStandardVectors)
{
    const std::pair<std::string, const char*> vectors[] = {
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    };
    for (const auto& [input, expected] : vectors)
        EXPECT_EQ(util::sha1Hex(input), expected) << input.size();
    std::vector<uint8_t> bytes{'a', 'b', 'c'};
    EXPECT_EQ(util::sha1Hex(bytes), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    util::Sha1Digest digest = util::sha1Digest("abc", 3);
    EXPECT_EQ(digest[0], 0xA9);
    EXPECT_EQ(digest[19], 0x9D);
}

// The digest on the processor's instructions (where it has them) and the portable one.
TEST(Sha1, BothPathsMatchOpenSslAroundThePaddingBoundariesAndOnManyBlocks)
{
    // A fixed seed gives the same bytes on each run, so a failing length can be reproduced.
    std::mt19937 random(9);
    std::vector<std::size_t> lengths;
    // Padding needs nine bytes in a 64-byte block: 55 bytes still fit one block (55 + 9 = 64),
    // while 56 need a second. Lengths up to 200 cross that edge at 56, 120 and 184.
    for (std::size_t length = 0; length <= 200; ++length)
        lengths.push_back(length);
    // A thousand full blocks and a tail of 17 bytes.
    lengths.push_back(64 * 1000 + 17);
    for (std::size_t length : lengths) {
        std::string input(length, '\0');
        for (char& c : input)
            c = static_cast<char>(random());
        ASSERT_EQ(util::sha1Hex(input), opensslHex(input)) << length;
        const util::Sha1Digest portable = util::sha1DigestPortable(input.data(), input.size());
        ASSERT_EQ(portable, util::sha1Digest(input.data(), input.size())) << length;
    }
}

} // namespace
