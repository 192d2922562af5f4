#pragma once
#include <cstddef>

namespace Kelvane::Engine {

// Every container buffer passes through these. A failed allocation or growth
// stops the process with a message instead of handing null to a caller that
// would write through it.
void* MemAlloc(size_t _size);
void* MemRealloc(void* _block, size_t _size);
void MemFree(void* _block);
void* MemMove(void* _dest, const void* _src, size_t _size);
void* MemCopy(void* _dest, const void* _src, size_t _size);
void* MemSet(void* _dest, int _value, size_t _size);
// memcmp: negative, 0 or positive.
int MemCompare(const void* _a, const void* _b, size_t _size);
bool MemEqual(const void* _a, const void* _b, size_t _size);

} // namespace Kelvane::Engine
