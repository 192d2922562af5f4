/*
 * Turns a password into a self-describing PBKDF2 text and checks a password against such a text.
 * Both directions go through derive; the check takes its rounds and salt from the stored text, so
 * hashes made with another kRounds still match.
 */
#include "backend/Passwords.h"

#include "backend/Signing.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace backend {

namespace {

const char* const kScheme = "pbkdf2-sha256";
constexpr int kRounds = 600000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// A stored text asking for more is not one of ours.
constexpr long kMostRounds = 10000000;

std::string hexOf(const std::vector<unsigned char>& _bytes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : _bytes) {
        // High half first: the byte 0x3f gives "3f".
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

std::vector<unsigned char> derive(const std::string& _password, const std::string& _salt, int _rounds)
{
    std::vector<unsigned char> hash(kHashBytes);
    if (PKCS5_PBKDF2_HMAC(_password.data(), static_cast<int>(_password.size()),
                          reinterpret_cast<const unsigned char*>(_salt.data()), static_cast<int>(_salt.size()), _rounds,
                          EVP_sha256(), static_cast<int>(hash.size()), hash.data()) != 1)
        throw std::runtime_error("cannot hash a password");
    return hash;
}

} // namespace

std::string hashPassword(const std::string& _password)
{
    // The hexadecimal text itself is the salt, not the bytes it spells; passwordMatches passes it
    // on the same way, and decoding it in one place only would break every match.
    const std::string salt = randomHex(kSaltBytes);
    return std::string(kScheme) + "$" + std::to_string(kRounds) + "$" + salt + "$" +
           hexOf(derive(_password, salt, kRounds));
}

bool passwordMatches(const std::string& _password, const std::string& _stored)
{
    // After a missing '$' the next search starts at npos + 1, which is 0, and may find an earlier
    // '$' again. So each position is tested, not just the last.
    const std::size_t roundsAt = _stored.find('$');
    const std::size_t saltAt = _stored.find('$', roundsAt + 1);
    const std::size_t hashAt = _stored.find('$', saltAt + 1);
    if (roundsAt == std::string::npos || saltAt == std::string::npos || hashAt == std::string::npos ||
        _stored.compare(0, roundsAt, kScheme) != 0)
        return false;
    const std::string roundsText = _stored.substr(roundsAt + 1, saltAt - roundsAt - 1);
    char* end = nullptr;
    const long rounds = std::strtol(roundsText.c_str(), &end, 10);
    // Refuses "600000x" by its leftover text. A number too big for long comes back as LONG_MAX,
    // above the bound.
    if (roundsText.empty() || *end != 0 || rounds < 1 || rounds > kMostRounds)
        return false;
    const std::string salt = _stored.substr(saltAt + 1, hashAt - saltAt - 1);
    return equalInConstantTime(hexOf(derive(_password, salt, static_cast<int>(rounds))), _stored.substr(hashAt + 1));
}

} // namespace backend
