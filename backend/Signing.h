#pragma once
#include "backend/Settings.h"

#include <optional>
#include <string>

namespace backend {

// base64url of HMAC-SHA256 over the message, keyed with the client secret
// extended to 32 characters, without "=" padding: the form of the backend's
// signed answers.
std::string signatureOf(const std::string& _message, const Settings& _settings);

// Whether two texts are equal, in a time that does not depend on where they differ:
// how signatures and secrets a caller sends are compared.
bool equalInConstantTime(const std::string& _left, const std::string& _right);

// base64url (RFC 4648 URL-safe alphabet) with "=" padding.
std::string base64Url(const std::string& _bytes);
// The bytes of a base64url text (padding optional); nothing for any other text.
std::optional<std::string> base64UrlDecode(const std::string& _text);
// The same for standard base64 (RFC 4648 "+" and "/").
std::optional<std::string> base64Decode(const std::string& _text);

// The older identity service's client signature of _message (the client id) with
// a salt of 40 hexadecimal digits: HMAC-SHA1 keyed with SHA-1 applied
// kClientSignatureRounds times to the secret followed by the salt's bytes, as 40
// upper-case hexadecimal digits; nothing for a salt that is not hexadecimal.
constexpr int kClientSignatureRounds = 5;
std::optional<std::string> clientSignatureOf(const std::string& _secret, const std::string& _message,
                                             const std::string& _salt);

// _count random bytes as lower-case hexadecimal.
std::string randomHex(std::size_t _count);

} // namespace backend
