/*
 * Computes the keyed digest of a purchase's two identifiers and writes it as hexadecimal text.
 */
#include "platform/store/ReceiptSignature.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>

namespace Kelvane::Store {

std::string SignPurchase(const std::string& _key, const std::string& _transactionId, const std::string& _productId)
{
    if (_key.empty())
        return "";
    // The separator keeps "12" with "3a" apart from "1" with "23a".
    const std::string message = _transactionId + '\n' + _productId;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), _key.data(), static_cast<int>(_key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), digest, &length);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        // Two digits and the terminator fill the three bytes. A byte of 10 gives "0a", so 32 bytes
        // always give 64 characters.
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

} // namespace Kelvane::Store
