#pragma once

#include <optional>
#include <string>

namespace Kelvane::Platform {

// Escapes every byte except letters, digits, "-._~" and the ones in _alsoKept as %XX.
std::string PercentEscape(const std::string& _text, const char* _alsoKept = "");

// Replaces each %XX by its byte; nothing for a malformed escape or a result that is not UTF-8
// (a NUL byte included).
std::optional<std::string> PercentUnescape(const std::string& _text);

} // namespace Kelvane::Platform
