#include "crosslane/Util/UrlCacheKey.h"

#include "crosslane/Util/MD5.h"

#include <cstring>
#include <memory>

namespace Kelvane::Crosslane_Legacy {

std::string UrlEncode(const std::string& _text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string encoded;
    encoded.reserve(_text.size() * 3);
    for (const char c : _text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || (c != '\0' && std::strchr("!'()*~", c) != nullptr);
        if (kept) {
            encoded += c;
            continue;
        }
        // "%2x" of the byte as a signed char: a blank pads one digit, a negative
        // value prints as its 32-bit pattern.
        encoded += '%';
        if (byte >= 0x80)
            encoded += "ffffff";
        encoded += byte < 0x10 ? ' ' : kHex[byte >> 4];
        encoded += kHex[byte & 15];
    }
    return encoded;
}

std::string GetUrlCacheKey(const std::string& _url)
{
    const std::unique_ptr<char[]> hex(md5::HexDigestOfText(UrlEncode(_url).c_str()));
    return hex.get();
}

} // namespace Kelvane::Crosslane_Legacy
