/*
 * Makes and compares signatures keyed with a client secret, in two schemes. The salted one
 * stretches secret and salt with repeated SHA-1, signs with HMAC-SHA1 and returns hexadecimal text
 * together with the salt the other side needs. The other fills the secret to a minimum length,
 * signs with HMAC-SHA256 and returns base64url text. The functions share no mutable state, as each
 * call makes its own hash objects.
 */
#include "zcs/core/Signing.h"

#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/pf/UUID.h"
#include "tarnel/modules/util/BaseN.h"
#include "tarnel/modules/util/Sha1.h"
#include "zcs/core/SHA1.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace zcs::core {

namespace {

constexpr std::size_t kSha256BlockSize = 64;

std::string sha256(const std::string& _bytes)
{
    std::string digest(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char*>(_bytes.data()), _bytes.size(),
           reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

} // namespace

std::string generateClientSalt()
{
    lang::Ptr<pf::UUID> uuid(new pf::UUID());
    return util::sha1Hex(uuid->toString());
}

std::pair<std::string, std::string> makeClientSignature(const std::string& _secret, const std::string& _message)
{
    std::string salt = generateClientSalt();
    std::string signature = signWithSalt(_secret, _message, salt);
    return {std::move(signature), std::move(salt)};
}

std::string signWithSalt(const std::string& _secret, const std::string& _message, const std::string& _salt)
{
    // The salt enters the key as raw bytes, not as text: 40 hexadecimal characters give 20 bytes.
    const std::string saltBytes = util::Hex::decode(_salt);
    return util::Hex::encode(saltedHmac(_secret, saltBytes, _message, kClientSignatureRounds));
}

std::string saltedHmac(const std::string& _secret, const std::string& _saltBytes, const std::string& _message,
                       int _rounds)
{
    return hmacSha1(stretchKey(_secret + _saltBytes, _rounds), _message);
}

std::string stretchKey(const std::string& _bytes, int _rounds)
{
    std::string bytes = _bytes;
    SHA1 sha1;
    // The first round hashes the whole input, each later one the 20 bytes before it. The reset is
    // needed each time because final wipes the state.
    for (int round = 0; round < _rounds; ++round) {
        sha1.reset();
        sha1.update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        sha1.final();
        // Resized only after update has read the input; earlier, a longer input would be cut to 20
        // bytes.
        bytes.resize(20);
        sha1.getHash(reinterpret_cast<uint8_t*>(bytes.data()));
    }
    return bytes;
}

std::string hmacSha1(const std::string& _key, const std::string& _message)
{
    HMAC_SHA1 hmac;
    std::string digest(20, '\0');
    // compute stops the process for a message over its limit, so callers must bound the length
    // beforehand.
    hmac.compute(reinterpret_cast<const uint8_t*>(_message.data()), static_cast<int32_t>(_message.size()),
                 reinterpret_cast<const uint8_t*>(_key.data()), static_cast<int32_t>(_key.size()),
                 reinterpret_cast<uint8_t*>(digest.data()));
    return digest;
}

std::string hmacSha256(const std::string& _key, const std::string& _message)
{
    // A key of 64 bytes is used as it is, one of 65 is replaced by its 32-byte digest; whatever is
    // shorter than the block is then filled with zeros.
    std::string block = _key.size() > kSha256BlockSize ? sha256(_key) : _key;
    block.resize(kSha256BlockSize, '\0');
    std::string inner(block), outer(block);
    for (std::size_t i = 0; i < kSha256BlockSize; ++i) {
        inner[i] = static_cast<char>(inner[i] ^ 0x36);
        outer[i] = static_cast<char>(outer[i] ^ 0x5C);
    }
    return sha256(outer + sha256(inner + _message));
}

std::string secretSigningKey(const std::string& _secret)
{
    std::string key = _secret;
    // A secret of 20 characters gets 12 fillers. The length counts bytes, so a multi-byte
    // character counts more than once.
    if (key.size() < kSecretKeyLength)
        key.append(kSecretKeyLength - key.size(), kSecretFiller);
    return key;
}

std::string signWithSecret(const std::string& _secret, const std::string& _message)
{
    std::string signature = util::Base64Url::encode(hmacSha256(secretSigningKey(_secret), _message));
    // The 32-byte digest leaves 43 characters once the padding is gone.
    while (!signature.empty() && signature.back() == '=')
        signature.pop_back();
    return signature;
}

bool signaturesMatch(const std::string& _expected, const std::string& _received)
{
    // The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // buffers.
    return _expected.size() == _received.size() &&
           CRYPTO_memcmp(_expected.data(), _received.data(), _expected.size()) == 0;
}

} // namespace zcs::core
