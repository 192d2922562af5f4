/*
 * Checks the MD5, SHA1 and HMAC_SHA1 classes of zcs in two ways: against published vectors, and
 * against OpenSSL on pseudo-random input. Small helpers run each implementation and turn its
 * digest into lowercase hex, so the tests compare plain strings and a mismatch is readable. The
 * MD5 helper makes a new object for each text, while the SHA1 and HMAC helpers take one from the
 * caller, so reuse is tested as well. The generators have constant seeds, so a failing length
 * fails again on the next run.
 */
#include "zcs/core/MD5.h"
#include "zcs/core/SHA1.h"

#include <gtest/gtest.h>
#include <openssl/hmac.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <random>
#include <string>

namespace {

// The pointer goes into the string's own storage, so the string must outlive its use. A temporary
// made from a literal lives until the end of the full expression, which covers the call it is
// passed to.
const uint8_t* bytes(const std::string& _text)
{
    return reinterpret_cast<const uint8_t*>(_text.data());
}

// Writes the high half of each byte first, so 0x0b becomes "0b" and the text is exactly twice as
// long as the input.
std::string hex(const uint8_t* _bytes, std::size_t _length)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < _length; ++i) {
        text += digits[_bytes[i] >> 4];
        text += digits[_bytes[i] & 15];
    }
    return text;
}

// Each byte is the low eight bits of one draw, so zero bytes and bytes above 127 occur too. The
// result depends on all earlier draws from the same generator.
std::string randomBytes(std::mt19937& _random, std::size_t _length)
{
    std::string text(_length, '\0');
    for (char& c : text)
        c = static_cast<char>(_random());
    return text;
}

// Feeds the text in pieces of _chunk bytes (all at once for 0).
std::string md5Hex(const std::string& _text, std::size_t _chunk = 0)
{
    zcs::MD5 md5;
    // With 300 bytes and a chunk of 64 the loop makes four updates of 64 and one of 44. For an
    // empty text it makes none, so the digest comes from finalize alone.
    const std::size_t step = _chunk == 0 ? std::max<std::size_t>(_text.size(), 1) : _chunk;
    for (std::size_t offset = 0; offset < _text.size(); offset += step)
        md5.update(bytes(_text) + offset, static_cast<uint32_t>(std::min(step, _text.size() - offset)));
    md5.finalize();
    return md5.hexdigest();
}

std::string sha1Hex(zcs::SHA1& _sha1, const std::string& _text, std::size_t _chunk = 0)
{
    // Resetting first lets one object serve many texts, whatever state the previous one left it
    // in.
    _sha1.reset();
    const std::size_t step = _chunk == 0 ? std::max<std::size_t>(_text.size(), 1) : _chunk;
    for (std::size_t offset = 0; offset < _text.size(); offset += step)
        _sha1.update(bytes(_text) + offset, std::min(step, _text.size() - offset));
    _sha1.final();
    uint8_t digest[20];
    _sha1.getHash(digest);
    return hex(digest, 20);
}

// There is no reset between calls: compute has to start afresh each time, and anything left from
// an earlier key or text would show up as a wrong digest.
std::string hmacHex(zcs::HMAC_SHA1& _hmac, const std::string& _text, const std::string& _key)
{
    uint8_t digest[20];
    _hmac.compute(bytes(_text), static_cast<int32_t>(_text.size()), bytes(_key), static_cast<int32_t>(_key.size()),
                  digest);
    return hex(digest, 20);
}

std::string opensslMd5(const std::string& _text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(_text.data(), _text.size(), digest, &length, EVP_md5(), nullptr);
    return hex(digest, length);
}

std::string opensslSha1(const std::string& _text)
{
    unsigned char digest[SHA_DIGEST_LENGTH];
    // Unqualified, this name is OpenSSL's one-shot function; the class under test is always
    // written with its zcs prefix.
    SHA1(bytes(_text), _text.size(), digest);
    return hex(digest, sizeof(digest));
}

std::string opensslHmacSha1(const std::string& _text, const std::string& _key)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), _key.data(), static_cast<int>(_key.size()), bytes(_text), _text.size(), digest, &length);
    return hex(digest, length);
}

// The 62-character input leaves no room in its 64-byte block for the padding byte and the 8-byte
// length (62 + 1 + 8 = 71), so a second block is needed. The 80-character one crosses a block by
// itself.
TEST(MD5, MatchesTheRfc1321Vectors)
{
    const std::pair<std::string, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, expected] : vectors)
        EXPECT_EQ(md5Hex(input), expected) << input;
}

TEST(MD5, HexdigestIsEmptyUntilFinalized)
{
    zcs::MD5 md5;
    md5.update(bytes("abc"), 3);
    EXPECT_EQ(md5.hexdigest(), "");
    // An update of zero bytes, made after an early hexdigest, must leave the state alone: the
    // result is still the digest of "abc".
    md5.update(bytes("abc"), 0);
    md5.finalize();
    EXPECT_EQ(md5.hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(SHA1, MatchesTheStandardVectorsAndIsReusableAfterReset)
{
    zcs::SHA1 sha1;
    EXPECT_EQ(sha1Hex(sha1, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha1Hex(sha1, ""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // One million bytes in pieces of 1024 are 976 full pieces and a last one of 576.
    EXPECT_EQ(sha1Hex(sha1, std::string(1000000, 'a'), 1024), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// Every length across several block and padding boundaries, fed whole, in
// single bytes and in uneven chunks.
TEST(Digests, MatchOpenSslOnEveryLengthAndChunking)
{
    std::mt19937 random(17);
    zcs::SHA1 sha1;
    // The padding boundary is at 55 bytes, where 55 + 1 + 8 just fills a block of 64; at 56
    // another block is needed. The range passes this point in several successive blocks.
    for (std::size_t length = 0; length <= 300; ++length) {
        const std::string text = randomBytes(random, length);
        const std::string md5 = opensslMd5(text), sha = opensslSha1(text);
        // Pieces of 7 straddle the block edges, as 64 is no multiple of 7, while pieces of 64
        // match the blocks exactly.
        for (std::size_t chunk : {0, 1, 7, 64}) {
            ASSERT_EQ(md5Hex(text, chunk), md5) << length << " in " << chunk;
            ASSERT_EQ(sha1Hex(sha1, text, chunk), sha) << length << " in " << chunk;
        }
    }
}

TEST(HMAC_SHA1, MatchesTheRfc2202Vectors)
{
    const struct {
        std::string key;
        std::string text;
        const char* expected;
    } vectors[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    zcs::HMAC_SHA1 hmac;
    for (const auto& vector : vectors)
        EXPECT_EQ(hmacHex(hmac, vector.text, vector.key), vector.expected) << vector.text;
    // Runs on the object that has just handled 80-byte keys, so key bytes left behind would spoil
    // this result.
    EXPECT_EQ(hmacHex(hmac, "", ""), "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d");
}

TEST(HMAC_SHA1, MatchesOpenSslForKeysAroundTheBlockSizeAndLongTexts)
{
    std::mt19937 random(23);
    zcs::HMAC_SHA1 hmac;
    // HMAC pads a key of up to 64 bytes with zeros and replaces a longer one by its hash, so 64
    // and 65 take different paths.
    for (std::size_t keyLength : {0, 1, 20, 63, 64, 65, 200}) {
        for (std::size_t length = 0; length <= 300; length += 13) {
            const std::string key = randomBytes(random, keyLength), text = randomBytes(random, length);
            ASSERT_EQ(hmacHex(hmac, text, key), opensslHmacSha1(text, key)) << keyLength << "/" << length;
        }
    }
    // The limit itself must still be accepted; the death test below goes one byte beyond it.
    const std::string longest = randomBytes(random, zcs::HMAC_SHA1::kMaxTextLength);
    EXPECT_EQ(hmacHex(hmac, longest, "key"), opensslHmacSha1(longest, "key"));
}

TEST(HMAC_SHA1DeathTest, ATextBeyondItsBufferStopsTheProcess)
{
    // In this style the child process runs the test binary anew instead of continuing from a fork,
    // which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern accepts whatever the child prints, so only its abnormal end is checked.
    EXPECT_DEATH(
        {
            zcs::HMAC_SHA1 hmac;
            hmacHex(hmac, std::string(zcs::HMAC_SHA1::kMaxTextLength + 1, 'x'), "key");
        },
        "");
}

} // namespace
