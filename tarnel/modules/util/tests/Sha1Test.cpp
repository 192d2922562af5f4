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

TEST(Sha1, MatchesOpenSslAroundThePaddingBoundaries)
{
    std::mt19937 random(9);
    for (std::size_t length = 0; length <= 200; ++length) {
        std::string input(length, '\0');
        for (char& c : input)
            c = static_cast<char>(random());
        ASSERT_EQ(util::sha1Hex(input), opensslHex(input)) << length;
    }
}

} // namespace
