/*
 * Checks the signing functions against independent results: fixed vectors and OpenSSL for
 * HMAC-SHA256, and a round-by-round SHA-1 for key stretching. The client signature is then rebuilt
 * from those steps, the way a receiver holding the secret and the salt would do it. Hex text is
 * uppercase throughout.
 */
#include "tarnel/modules/util/BaseN.h"
#include "zcs/core/Signing.h"

#include <gtest/gtest.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <random>
#include <regex>

namespace {

using namespace zcs::core;

std::string hex(const std::string& _bytes)
{
    return util::Hex::encode(_bytes);
}

// The buffer fits the largest digest OpenSSL has; length tells how much was written, 32 bytes for
// SHA-256 and 20 for SHA-1.
std::string opensslHmac(const EVP_MD* _digest, const std::string& _key, const std::string& _message)
{
    unsigned char output[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(_digest, _key.data(), static_cast<int>(_key.size()), reinterpret_cast<const unsigned char*>(_message.data()),
         _message.size(), output, &length);
    return std::string(reinterpret_cast<const char*>(output), length);
}

TEST(HmacSha256, MatchesTheRfc4231Vectors)
{
    // The 131-byte key exceeds the 64-byte block and so must be hashed first; the last entry
    // covers an empty key and message.
    const struct {
        std::string key;
        std::string message;
        const char* expected;
    } vectors[] = {
        {std::string(20, '\x0b'), "Hi There", "B0344C61D8DB38535CA8AFCEAF0BF12B881DC200C9833DA726E9376C2E32CFF7"},
        {"Jefe", "what do ya want for nothing?", "5BDCC146BF60754E6A042426089575C75A003F089D2739839DEC58B964EC3843"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773EA91E36800E46854DB8EBD09181A72959098B3EF8C122D9635514CED565FE"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60E431591EE0B67F0D8A26AACBF5B77F8E0BC6213728C5140546040F0EE37F54"},
        {"", "", "B613679A0814D9EC772F95D778C35FC5FF1697C493715653C6C712144292C5AD"},
    };
    for (const auto& vector : vectors)
        EXPECT_EQ(hex(hmacSha256(vector.key, vector.message)), vector.expected) << vector.message;
}

TEST(HmacSha256, MatchesOpenSslForKeysAroundTheBlockSize)
{
    // A fixed seed repeats the same keys and messages in each run, so a failure can be reproduced.
    std::mt19937 random(5);
    auto randomText = [&](std::size_t _length) {
        std::string text(_length, '\0');
        for (char& c : text)
            c = static_cast<char>(random());
        return text;
    };
    // HMAC pads keys of up to 64 bytes with zeros and hashes longer ones, so 63, 64 and 65
    // straddle that switch.
    for (std::size_t keyLength : {0, 32, 63, 64, 65, 100}) {
        // Steps of 7 end the messages at 43 different offsets within a 64-byte block, which
        // exercises the hash's own padding.
        for (std::size_t length = 0; length <= 300; length += 7) {
            const std::string key = randomText(keyLength), message = randomText(length);
            ASSERT_EQ(hmacSha256(key, message), opensslHmac(EVP_sha256(), key, message)) << keyLength << "/" << length;
        }
    }
}

TEST(StretchKey, HashesTheBytesOncePerRound)
{
    const std::string input = "secret and salt";
    // Zero rounds return the input unhashed, at its own length; from the first round on the result
    // is a 20-byte digest.
    EXPECT_EQ(stretchKey(input, 0), input);
    std::string expected = input;
    // expected carries over, so each round hashes the digest of the round before, while stretchKey
    // starts again from the input.
    for (int round = 1; round <= 3; ++round) {
        unsigned char digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(expected.data()), expected.size(), digest);
        expected.assign(reinterpret_cast<const char*>(digest), sizeof(digest));
        EXPECT_EQ(stretchKey(input, round), expected) << round;
    }
}

// The signature the backend recomputes: HMAC-SHA1 of the message under the
// secret and salt bytes hashed the agreed number of times.
TEST(ClientSignature, IsTheHmacUnderTheStretchedSaltedSecret)
{
    const std::string secret = "client-secret", message = "client-id";
    const auto [signature, salt] = makeClientSignature(secret, message);
    // 40 digits are 20 bytes, the size of a SHA-1 digest and of the salt.
    const std::regex upperHex("[0-9A-F]{40}");
    EXPECT_TRUE(std::regex_match(salt, upperHex)) << salt;
    EXPECT_TRUE(std::regex_match(signature, upperHex)) << signature;

    // The salt enters as its 20 decoded bytes, not as its 40 hex digits, so the key starts at 13 +
    // 20 = 33 bytes.
    std::string key = secret + util::Hex::decode(salt);
    for (int round = 0; round < kClientSignatureRounds; ++round) {
        unsigned char digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
        key.assign(reinterpret_cast<const char*>(digest), sizeof(digest));
    }
    EXPECT_EQ(signature, hex(opensslHmac(EVP_sha1(), key, message)));
    // Given the same salt the result repeats, which is what makes a signature checkable.
    EXPECT_EQ(signWithSalt(secret, message, salt), signature);
}

TEST(ClientSignature, EverySignatureHasItsOwnSalt)
{
    const auto first = makeClientSignature("secret", "message");
    const auto second = makeClientSignature("secret", "message");
    // The pair holds the signature first and the salt second. Equal inputs still differ, so two
    // signatures cannot be compared without their salts.
    EXPECT_NE(first.second, second.second);
    EXPECT_NE(first.first, second.first);
    EXPECT_EQ(generateClientSalt().size(), 40u);
}

TEST(SignatureComparison, MatchesOnlyTheSameTextOfTheSameLength)
{
    const std::string signature = signWithSecret("secret", "message");
    const struct {
        std::string received;
        bool matches;
    } cases[] = {
        {signature, true},
        {signature + "=", false},                     // padding is never stripped from what arrived
        {signature.substr(0, signature.size() - 1), false},
        {"X" + signature.substr(1), false},
        {"", false},
    };
    for (const auto& candidate : cases)
        EXPECT_EQ(signaturesMatch(signature, candidate.received), candidate.matches) << candidate.received;
    EXPECT_TRUE(signaturesMatch("", ""));
}

} // namespace
