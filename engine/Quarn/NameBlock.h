#pragma once
#include <cstdint>

namespace Kelvane::Engine::Quarn {

// Reads elements of 1 or 2 bytes (little-endian) one at a time until _terminators
// elements equal to _terminator have been read. The block is MemAlloc'd and owned by
// the caller. Result: kArchiveOk, or kArchiveReadFailed when the file ends first.
int32_t ReadTerminatedBlock(void* _handle, uint32_t _elementSize, uint32_t _terminator,
                            uint32_t _terminators, void*& _block, uint32_t& _count);

// Splits a block of _count NUL-terminated names; the array is MemAlloc'd, its
// entries point into the block.
const char** SplitNames(char* _block, uint32_t _count);

} // namespace Kelvane::Engine::Quarn
