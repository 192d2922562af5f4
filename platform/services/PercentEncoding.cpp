/*
 * Converts between raw bytes and %XX text, one byte at a time, so a multi-byte UTF-8 character
 * becomes several escapes; only the decoder checks that the whole result is UTF-8.
 */
#include "platform/services/PercentEncoding.h"

#include <glib.h>

#include <cctype>
#include <cstring>

namespace Kelvane::Platform {

std::string PercentEscape(const std::string& _text, const char* _alsoKept)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : _text) {
        // Unsigned, because isalnum and the shifts below need 0 to 255: byte 0xE9 gives 14 and 9,
        // so "%E9".
        const auto byte = static_cast<unsigned char>(c);
        // strchr also finds the terminator, so without the test a NUL byte would count as kept.
        const bool kept = std::isalnum(byte)
                          || (c != '\0' && (std::strchr("-._~", c) != nullptr || std::strchr(_alsoKept, c) != nullptr));
        if (kept) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
    }
    return escaped;
}

std::optional<std::string> PercentUnescape(const std::string& _text)
{
    std::string bytes;
    for (std::size_t i = 0; i < _text.size(); ++i) {
        if (_text[i] != '%') {
            bytes += _text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2, and 0 + 2 >= 2 rejects it.
        if (i + 2 >= _text.size())
            return std::nullopt;
        const int high = g_ascii_xdigit_value(_text[i + 1]);
        const int low = g_ascii_xdigit_value(_text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, a slash. A '+' is not an escape and stays as it is.
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr))
        return std::nullopt;
    return bytes;
}

} // namespace Kelvane::Platform
