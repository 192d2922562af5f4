#pragma once
#include <string>

namespace backend {

// Salted password hashes as the store keeps them: "pbkdf2-sha256$<rounds>$<salt>$<hash>"
// (salt and hash in hexadecimal), so the cost can rise later without breaking
// the hashes already stored.
std::string hashPassword(const std::string& _password);
// Whether the password gives the stored hash; false for a stored text of any other
// form. The hashes are compared in constant time.
bool passwordMatches(const std::string& _password, const std::string& _stored);

} // namespace backend
