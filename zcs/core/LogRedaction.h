#pragma once
#include <cstddef>
#include <string>

namespace zcs::core {

// The longest body a log line shows; the rest is cut.
constexpr std::size_t kLogBodyLimit = 1024;

// Request and response text as it may appear in a log line: the values of secret
// members (a JSON member, or a name=value pair of a form body or query, whose name
// holds "token", "secret", "password", "credential" or "receipt" in any case) are
// replaced by "****", and text past kLogBodyLimit bytes is cut with its length noted.
std::string redactForLog(const std::string& _text);

// A header line "Name: value" with the value of a token or authorisation header
// replaced by "****".
std::string redactHeaderForLog(const std::string& _line);

} // namespace zcs::core
