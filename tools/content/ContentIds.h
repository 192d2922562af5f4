#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace Kelvane::Tools {

// Asset ids the content tools derive from a text (font pages, atlases, placeholder
// pictures): 32-bit FNV-1a over its bytes, so the same text always gives the same id.
inline uint32_t Fnv1a(std::string_view _text)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : _text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// Eight upper-case hex digits, as ids are written in our content.
inline std::string HexId(uint32_t _id)
{
    char text[9];
    std::snprintf(text, sizeof(text), "%08X", _id);
    return text;
}

} // namespace Kelvane::Tools
