#include "tarnel/modules/lang/UTFConverter.h"
#include "tools/fuzz/FuzzTargets.h"

#include <string>

namespace Kelvane::Tools {

int FuzzUtf(const uint8_t* _data, size_t _size)
{
    const char* const end = reinterpret_cast<const char*>(_data) + _size;
    for (int32_t encoding = 0; encoding <= 9; ++encoding) {
        const lang::UTFConverter converter(encoding);
        const char* at = reinterpret_cast<const char*>(_data);
        while (at < end) {
            size_t consumed = 0;
            char32_t codePoint = 0;
            const bool decoded = converter.decode(at, end, consumed, codePoint);
            if (consumed == 0)
                break;
            // What decodes encodes again to a character that decodes the same; one
            // byte a character reads any byte but writes only ASCII.
            const bool writable = encoding != lang::UTFConverter::SingleByte || codePoint < 0x80;
            if (decoded && writable) {
                char encoded[8];
                size_t written = 0;
                size_t again = 0;
                char32_t same = 0;
                if (!converter.encode(encoded, encoded + sizeof(encoded), written, codePoint) ||
                    !converter.decode(encoded, encoded + written, again, same) || same != codePoint ||
                    again != written)
                    FuzzFinding();
            }
            at += consumed;
        }
    }
    lang::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(_data), _size));
    return 0;
}

std::vector<std::vector<uint8_t>> UtfSeeds()
{
    // Sound UTF-8, an encoded surrogate, an overlong form, stray bytes and a UTF-16 pair.
    static const char kText[] = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xED\xA0\x80\xC0\xAF\x80\xFF\x00\xD8\x3D\xDE\x00";
    return {std::vector<uint8_t>(kText, kText + sizeof(kText) - 1)};
}

} // namespace Kelvane::Tools
