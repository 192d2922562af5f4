/*
 * Hashes an account id with SHA-256 through OpenSSL and spells the digest as grouped hex, so equal
 * ids give equal texts.
 */
#include "zcs/payment/ios+osx/StoreAccountHash.h"

#include <openssl/sha.h>

#include <cstdio>

namespace zcs::payment {

std::string storeAccountHash(const std::string& _accountId)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(_accountId.data()), _accountId.size(), digest);
    std::string hash;
    hash.reserve(SHA256_DIGEST_LENGTH * 2 + SHA256_DIGEST_LENGTH / 4 - 1);
    for (int i = 0; i < SHA256_DIGEST_LENGTH; ++i) {
        // A dash precedes bytes 4, 8 and so on to 28: seven dashes and 64 digits fill the 71
        // characters reserved.
        if (i > 0 && i % 4 == 0)
            hash += '-';
        char digits[3];
        std::snprintf(digits, sizeof(digits), "%02x", digest[i]);
        hash += digits;
    }
    return hash;
}

} // namespace zcs::payment
