#include "backend/Signing.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace backend {

namespace {

constexpr std::size_t kKeyLength = 32;

} // namespace

std::string base64Url(const std::string& _bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    std::size_t i = 0;
    for (; i + 2 < _bytes.size(); i += 3) {
        const unsigned block = (static_cast<unsigned char>(_bytes[i]) << 16) |
                               (static_cast<unsigned char>(_bytes[i + 1]) << 8) |
                               static_cast<unsigned char>(_bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            text += kAlphabet[(block >> shift) & 63];
    }
    const std::size_t rest = _bytes.size() - i;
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

std::string signatureOf(const std::string& _message, const Settings& _settings)
{
    std::string key = _settings.clientSecret;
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
