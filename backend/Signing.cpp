/*
 * Turns bytes and messages into the text forms the backend exchanges: base64, hexadecimal, HMAC
 * signatures and random tokens. signatureOf builds on base64Url, and both public decoders share
 * one routine that takes the last two digits of the alphabet as arguments. The functions keep no
 * state between calls. Malformed text gives an empty optional, while a failing random generator
 * throws.
 */
#include "backend/Signing.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace backend {

namespace {

constexpr std::size_t kKeyLength = 32;

} // namespace

bool equalInConstantTime(const std::string& _left, const std::string& _right)
{
    // CRYPTO_memcmp reads the same number of bytes from both texts, so the sizes must match first.
    return _left.size() == _right.size() && CRYPTO_memcmp(_left.data(), _right.data(), _left.size()) == 0;
}

std::string base64Url(const std::string& _bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    std::size_t i = 0;
    // Written as i + 2 < size() because the size is unsigned: size() - 2 would wrap to a huge
    // number for 0 or 1 byte.
    for (; i + 2 < _bytes.size(); i += 3) {
        const unsigned block = (static_cast<unsigned char>(_bytes[i]) << 16) |
                               (static_cast<unsigned char>(_bytes[i + 1]) << 8) |
                               static_cast<unsigned char>(_bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            text += kAlphabet[(block >> shift) & 63];
    }
    const std::size_t rest = _bytes.size() - i;
    // One or two bytes left over become two or three digits, filled up to four with "=": the byte
    // "M" (77) gives digits 19 and 16, so "TQ==".
    if (rest > 0) {
        unsigned block = static_cast<unsigned char>(_bytes[i]) << 16;
        if (rest == 2)
            block |= static_cast<unsigned char>(_bytes[i + 1]) << 8;
        text += kAlphabet[(block >> 18) & 63];
        text += kAlphabet[(block >> 12) & 63];
        text += rest == 2 ? kAlphabet[(block >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

namespace {

// Both alphabets share their first 62 digits; _digit62 and _digit63 name the last two.
std::optional<std::string> decodeBase64(const std::string& _text, char _digit62, char _digit63)
{
    std::string text = _text;
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    // A digit carries 6 bits, so a single one past a multiple of four cannot complete a byte.
    if (text.size() % 4 == 1)
        return std::nullopt;
    std::string bytes;
    unsigned block = 0;
    int bits = 0;
    for (const char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == _digit62)
            value = 62;
        else if (c == _digit63)
            value = 63;
        else
            return std::nullopt;
        block = (block << 6) | static_cast<unsigned>(value);
        bits += 6;
        // A byte is taken as soon as 8 bits are there: for "TQ", 19 and 16 make 12 bits of value
        // 1232, and 1232 >> 4 is 77, "M".
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((block >> bits) & 0xFF);
        }
    }
    return bytes;
}

} // namespace

std::optional<std::string> base64UrlDecode(const std::string& _text)
{
    return decodeBase64(_text, '-', '_');
}

std::optional<std::string> base64Decode(const std::string& _text)
{
    return decodeBase64(_text, '+', '/');
}

std::optional<std::string> clientSignatureOf(const std::string& _secret, const std::string& _message,
                                             const std::string& _salt)
{
    if (_salt.size() % 2 != 0)
        return std::nullopt;
    std::string key = _secret;
    for (std::size_t i = 0; i < _salt.size(); i += 2) {
        const std::string pair = _salt.substr(i, 2);
        // std::stoi alone would take "+5" or " 5" and throw on "zz", so both characters are
        // checked first.
        if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return std::nullopt;
        key += static_cast<char>(std::stoi(pair, nullptr, 16));
    }
    // The first round hashes secret and salt, each later one the 20-byte digest before it. assign
    // is given the length, as a digest may hold zero bytes.
    for (int round = 0; round < kClientSignatureRounds; ++round) {
        unsigned char digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
        key.assign(reinterpret_cast<const char*>(digest), sizeof(digest));
    }
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(_message.data()),
         _message.size(), mac, &length);
    static const char kHex[] = "0123456789ABCDEF";
    std::string signature;
    for (unsigned int i = 0; i < length; ++i) {
        signature += kHex[mac[i] >> 4];
        signature += kHex[mac[i] & 15];
    }
    return signature;
}

std::string signatureOf(const std::string& _message, const Settings& _settings)
{
    std::string key = _settings.clientSecret;
    // A secret of 27 characters gets 5 fillers; one of 32 or more is used whole.
    if (key.size() < kKeyLength)
        key.append(kKeyLength - key.size(), _settings.secretFiller);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(_message.data()),
         _message.size(), mac, &length);
    std::string signature = base64Url(std::string(reinterpret_cast<const char*>(mac), length));
    while (!signature.empty() && signature.back() == '=')
        signature.pop_back();
    return signature;
}

std::string randomHex(std::size_t _count)
{
    std::vector<unsigned char> bytes(_count);
    // Throwing here keeps a token from being made of the zeros the vector starts with.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("no random bytes for a token");
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

} // namespace backend
