#pragma once
#include <cstdint>
#include <memory>

namespace Kelvane::Engine {

// A pack whose blobs all lie in memory while it is read (a mapped file, a nested pack), as a
// factory may see it: the blob being read now and the blobs beside it.
struct PackInMemory {
    const uint8_t* table = nullptr; // per blob: asset id, blob size (little-endian u32 each)
    uint32_t count = 0;
    const uint8_t* blobs = nullptr; // the first blob; each takes its size rounded up to four
    uint32_t readingId = 0;         // the asset id of the blob being read
    // Keeps the memory the blobs lie in (a mapped file) for an asset that reads its blob later;
    // null where that memory is reused once the pack is read.
    std::shared_ptr<const uint8_t> keeper;

    // _visit(id, blob, size) for every blob, in table order.
    template <typename Visit>
    void ForEachBlob(Visit&& _visit) const
    {
        const uint8_t* blob = blobs;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t id = LoadU32(table + 8 * i);
            const uint32_t size = LoadU32(table + 8 * i + 4);
            _visit(id, blob, size);
            blob += (uint64_t(size) + 3) & ~uint64_t(3);
        }
    }

    static uint32_t LoadU32(const uint8_t* _bytes)
    {
        return _bytes[0] | uint32_t(_bytes[1]) << 8 | uint32_t(_bytes[2]) << 16 | uint32_t(_bytes[3]) << 24;
    }
};

} // namespace Kelvane::Engine
