#pragma once
#include <cstddef>
#include <cstdint>

namespace Kelvane::Engine {

// C text helpers. The comparisons take every byte as a signed 8-bit value, so
// bytes 0x80-0xFF order before ASCII: this is the engine's string order.
size_t StrLength(const char* _text);
char* StrCopy(char* _dest, const char* _src);
// strncpy: pads with zeros after the source's NUL; adds no terminator when the
// source has _count bytes or more.
char* StrNCopy(char* _dest, const char* _src, size_t _count);
// Difference of the first differing bytes (signed), or of the bytes where either text ends.
int32_t StrCompare(const char* _a, const char* _b);
int32_t StrNCompare(const char* _a, const char* _b, size_t _count);
bool StrEqual(const char* _a, const char* _b);
// First occurrence of _needle in _text, null when none; an empty needle gives _text.
const char* StrFind(const char* _text, const char* _needle);

} // namespace Kelvane::Engine
