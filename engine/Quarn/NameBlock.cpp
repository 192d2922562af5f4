/*
 * Reads a run of terminated elements from a file into one growing block, and splits a block of
 * names by pointing at the start of each.
 */
#include "engine/Quarn/NameBlock.h"

#include "engine/Core/Memory.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Quarn/ChunkDecoder.h"

namespace Kelvane::Engine::Quarn {

int32_t ReadTerminatedBlock(void* _handle, uint32_t _elementSize, uint32_t _terminator,
                            uint32_t _terminators, void*& _block, uint32_t& _count)
{
    _block = nullptr;
    _count = 0;
    uint32_t capacity = 0;
    uint8_t* bytes = nullptr;
    for (uint32_t seen = 0; seen < _terminators;) {
        // The second byte stays 0 for one-byte elements, so both sizes compare alike below.
        // Reading single elements leaves the handle just behind the last terminator, ready for
        // whatever follows.
        uint8_t element[2] = {0, 0};
        if (Platform::File::Read(element, int32_t(_elementSize), _handle) != int32_t(_elementSize)) {
            MemFree(bytes);
            return kArchiveReadFailed;
        }
        if (_count == capacity) {
            // Capacity runs 64, 192, 448 and so on, counted in elements; the first round allocates
            // from a null block.
            capacity = capacity * 2 + 64;
            bytes = static_cast<uint8_t*>(MemRealloc(bytes, size_t(capacity) * _elementSize));
        }
        MemCopy(bytes + size_t(_count) * _elementSize, element, _elementSize);
        ++_count;
        uint32_t value = element[0] | uint32_t(element[1]) << 8;
        if (value == _terminator)
            ++seen;
    }
    _block = bytes;
    return kArchiveOk;
}

const char** SplitNames(char* _block, uint32_t _count)
{
    if (_count == 0)
        return nullptr;
    const char** names = static_cast<const char**>(MemAlloc(sizeof(const char*) * _count));
    const char* cursor = _block;
    for (uint32_t i = 0; i < _count; ++i) {
        names[i] = cursor;
        // The scan has no other bound, so the block must hold _count NULs. An empty name is kept
        // as an empty string.
        while (*cursor != '\0')
            ++cursor;
        ++cursor;
    }
    return names;
}

} // namespace Kelvane::Engine::Quarn
