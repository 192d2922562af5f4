#pragma once

#include <string>

namespace zcs::payment {

// The application user name the store provider gives each payment, so the store can tell
// accounts apart without learning the account id: the SHA-256 of the id's bytes in
// lower-case hex, eight groups of eight digits joined by "-" (71 characters).
std::string storeAccountHash(const std::string& _accountId);

} // namespace zcs::payment
