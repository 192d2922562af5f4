/*
 * Passes C text helpers on to the standard library, except for ordering, which runs through one
 * signed-byte loop.
 */
#include "engine/Core/CString.h"

#include <cstring>

namespace Kelvane::Engine {

size_t StrLength(const char* _text) { return std::strlen(_text); }

char* StrCopy(char* _dest, const char* _src) { return std::strcpy(_dest, _src); }

char* StrNCopy(char* _dest, const char* _src, size_t _count) { return std::strncpy(_dest, _src, _count); }

// Not strcmp: that one compares unsigned bytes.
int32_t StrNCompare(const char* _a, const char* _b, size_t _count)
{
    for (size_t i = 0; i < _count; ++i) {
        const auto a = static_cast<int8_t>(_a[i]);
        const auto b = static_cast<int8_t>(_b[i]);
        // Equal zero bytes stop the loop too, so nothing past the terminators is read. Byte 0xC3
        // against 'a' gives -61 - 97 = -158.
        if (a != b || a == 0)
            return a - b;
    }
    return 0;
}

int32_t StrCompare(const char* _a, const char* _b) { return StrNCompare(_a, _b, SIZE_MAX); }

// Signedness affects only order, so strcmp serves for equality.
bool StrEqual(const char* _a, const char* _b) { return std::strcmp(_a, _b) == 0; }

const char* StrFind(const char* _text, const char* _needle) { return std::strstr(_text, _needle); }

} // namespace Kelvane::Engine
