/*
 * Wraps the C library's heap and byte functions with two rules: a failed request for a non-zero
 * size ends in FatalError, and a size of 0 never reaches the byte functions.
 */
#include "engine/Core/Memory.h"

#include "engine/Core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Kelvane::Engine {

namespace {
[[noreturn]] void OutOfMemory(size_t _size)
{
    // A stack buffer, so that the report itself takes no block from the exhausted heap.
    char text[64];
    std::snprintf(text, sizeof text, "out of memory allocating %zu bytes", _size);
    FatalError(text);
}
} // namespace

void* MemAlloc(size_t _size)
{
    void* block = std::malloc(_size);
    // For size 0 the C library may return null without having failed.
    if (block == nullptr && _size != 0)
        OutOfMemory(_size);
    return block;
}

void* MemRealloc(void* _block, size_t _size)
{
    void* block = std::realloc(_block, _size);
    if (block == nullptr && _size != 0)
        OutOfMemory(_size);
    return block;
}

void MemFree(void* _block) { std::free(_block); }

void* MemMove(void* _dest, const void* _src, size_t _size)
{
    // The library calls require valid pointers even for 0 bytes, while an empty buffer may well be
    // null.
    return _size == 0 ? _dest : std::memmove(_dest, _src, _size);
}

void* MemCopy(void* _dest, const void* _src, size_t _size)
{
    return _size == 0 ? _dest : std::memcpy(_dest, _src, _size);
}

void* MemSet(void* _dest, int _value, size_t _size)
{
    return _size == 0 ? _dest : std::memset(_dest, _value, _size);
}

int MemCompare(const void* _a, const void* _b, size_t _size)
{
    return _size == 0 ? 0 : std::memcmp(_a, _b, _size);
}

bool MemEqual(const void* _a, const void* _b, size_t _size) { return MemCompare(_a, _b, _size) == 0; }

} // namespace Kelvane::Engine
