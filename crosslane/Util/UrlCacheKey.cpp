#include "crosslane/Util/UrlCacheKey.h"

#include "crosslane/Util/MD5.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Kelvane::Crosslane_Legacy {

std::string UrlEncode(const std::string& _text)
{
    std::string encoded;
    encoded.reserve(_text.size() * 3);
    for (const char c : _text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool kept = (byte < 0x80 && std::isalnum(byte)) || (c != '\0' && std::strchr("!'()*~", c) != nullptr);
        if (kept) {
            encoded += c;
            continue;
        }
        char escaped[16];
        std::snprintf(escaped, sizeof(escaped), "%%%2x", static_cast<unsigned int>(static_cast<signed char>(c)));
        encoded += escaped;
    }
    return encoded;
}

std::string GetUrlCacheKey(const std::string& _url)
{
    const std::unique_ptr<char[]> hex(md5::HexDigestOfText(UrlEncode(_url).c_str()));
    return hex.get();
}

} // namespace Kelvane::Crosslane_Legacy
