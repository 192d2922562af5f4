#pragma once
#include <cstddef>
#include <string>
#include <utility>

namespace zcs::core {

// Signatures made with the application's client secret: the identity migration's
// client salt and signature, and the HMAC-SHA256 of signed backend answers. The
// secret and messages come from the callers; nothing here keeps a key. Every
// function may run on any thread.

// SHA-1 rounds applied to (secret + salt bytes) before signing; the backend
// stretches the same number of times.
constexpr int kClientSignatureRounds = 5;

// 40 upper-case hexadecimal characters: the SHA-1 of a new random UUID's text.
std::string generateClientSalt();
// {signature, salt}: a fresh salt and the signature of the message made with it.
std::pair<std::string, std::string> makeClientSignature(const std::string& _secret, const std::string& _message);
// 40 upper-case hexadecimal characters; the same for the same three inputs.
std::string signWithSalt(const std::string& _secret, const std::string& _message, const std::string& _salt);
// 20 bytes: hmacSha1 of the message under stretchKey(secret + salt bytes, rounds).
std::string saltedHmac(const std::string& _secret, const std::string& _saltBytes, const std::string& _message,
                       int _rounds);
// The bytes hashed with SHA-1 _rounds times (20 bytes; unchanged for 0 rounds).
std::string stretchKey(const std::string& _bytes, int _rounds);
// 20 raw bytes; the message must not exceed 4032 bytes.
std::string hmacSha1(const std::string& _key, const std::string& _message);
// 32 raw bytes, HMAC of RFC 2104 over SHA-256.
std::string hmacSha256(const std::string& _key, const std::string& _message);

// Fills a client secret of fewer than 32 characters to the key of the session's
// signatures; the backend fills it the same way.
constexpr char kSecretFiller = '#';
constexpr std::size_t kSecretKeyLength = 32;
// The client secret filled to 32 characters; a longer one is used as it is.
std::string secretSigningKey(const std::string& _secret);
// base64url, without "=" padding, of HMAC-SHA256 over the message keyed with
// secretSigningKey(_secret): the signatures of session requests and of signed
// backend answers.
std::string signWithSecret(const std::string& _secret, const std::string& _message);
// Whether a received signature equals the expected one, in time that depends only
// on the expected length, so a sender cannot learn it byte by byte; texts of
// different lengths never match.
bool signaturesMatch(const std::string& _expected, const std::string& _received);

} // namespace zcs::core
