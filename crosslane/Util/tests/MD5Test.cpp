/*
 * Checks the MD5 functions in three ways: against published digests, against OpenSSL on generated
 * data fed in pieces, and for the byte order of the word conversions. Digests are compared as hex
 * text, and each such text passes through Hex, which frees it.
 */
#include "crosslane/Util/MD5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy::md5 {
namespace {

// Takes ownership of the array: the unique_ptr releases it with delete[] after the characters are
// copied into the returned string.
std::string Hex(char* _text)
{
    std::unique_ptr<char[]> owned(_text);
    return owned.get();
}

std::string OpenSslHex(const std::vector<unsigned char>& _data)
{
    // OpenSSL's maximum digest size is more than the 16 bytes MD5 fills; HexOfDigest reads just
    // those 16.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(_data.data(), _data.size(), digest, &length, EVP_md5(), nullptr);
    return Hex(HexOfDigest(digest));
}

TEST(MD5, MatchesTheRfc1321TestSuite)
{
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : suite)
        EXPECT_EQ(Hex(HexDigestOfText(text)), digest) << text;
}

TEST(MD5, MatchesOpenSslOnRandomInputsFedInRandomPieces)
{
    // The fixed seed repeats the same lengths, bytes and pieces on each run, so a failure can be
    // reproduced.
    std::mt19937 random(1321);
    // Lengths around the 56- and 64-byte block edges, and longer inputs.
    std::vector<size_t> lengths = {1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 65537};
    for (int i = 0; i < 40; ++i)
        lengths.push_back(random() % 5000);
    for (size_t length : lengths) {
        std::vector<unsigned char> data(length);
        for (unsigned char& byte : data)
            byte = (unsigned char)random();
        MD5Context context;
        MD5Init(context);
        for (size_t done = 0; done < length;) {
            // A piece is 0 to 149 bytes: 0 tests an empty update and goes round again, while more
            // than 128 covers over two blocks in one call.
            const size_t piece = std::min<size_t>(length - done, random() % 150);
            MD5Update(context, data.data() + done, piece);
            done += piece;
        }
        unsigned char digest[16];
        MD5Final(digest, context);
        EXPECT_EQ(Hex(HexOfDigest(digest)), OpenSslHex(data)) << "length " << length;
    }
}

TEST(MD5, EncodeAndDecodeAreLeastSignificantByteFirst)
{
    // The second word is made of bytes above 0x7f, which would show a sign extension on the way
    // back.
    const uint32_t words[2] = {0x04030201, 0xddccbbaa};
    unsigned char bytes[8];
    Encode(bytes, words, 8);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 8),
              (std::vector<unsigned char>{1, 2, 3, 4, 0xaa, 0xbb, 0xcc, 0xdd}));
    uint32_t back[2];
    Decode(back, bytes, 8);
    EXPECT_EQ(back[0], words[0]);
    EXPECT_EQ(back[1], words[1]);
}

} // namespace
} // namespace Kelvane::Crosslane_Legacy::md5
