#pragma once
#include "backend/Settings.h"

#include <string>

namespace backend {

// base64url of HMAC-SHA256 over the message, keyed with the client secret
// extended to 32 characters, without "=" padding: the form of the backend's
// signed answers.
std::string signatureOf(const std::string& _message, const Settings& _settings);

// base64url (RFC 4648 URL-safe alphabet) with "=" padding.
std::string base64Url(const std::string& _bytes);

// _count random bytes as lower-case hexadecimal.
std::string randomHex(std::size_t _count);

} // namespace backend
