#pragma once

#include <string>

namespace Kelvane::Store {

// The store's signature of one purchase in its receipt: lower-case hexadecimal HMAC-SHA256
// over the transaction identifier, a line feed and the product identifier, keyed with the
// store's receipt key. A backend that holds the same key checks it; empty for an empty key,
// which proves nothing.
std::string SignPurchase(const std::string& _key, const std::string& _transactionId, const std::string& _productId);

} // namespace Kelvane::Store
