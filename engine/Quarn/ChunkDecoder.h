#pragma once
#include <cstdint>

namespace Kelvane::Engine::Quarn {

class ChunkManager;

// Result codes of the archive layer.
enum eArchiveResult : int32_t {
    kArchiveOk = 0,
    kArchiveOutOfMemory = 1,
    kArchiveReadFailed = 2,   // short read, missing part file
    kArchiveBadFormat = 3,    // wrong magic, flags, counts, indices out of range
    kArchiveCorruptData = 4,  // compressed data that does not decode to its chunk's size
    kArchiveNoDecoder = 5,
};

// Turns the stored bytes of one kind of chunk back into data, a block at a time.
class IChunkDecoder {
public:
    virtual ~IChunkDecoder() = default;
    virtual int32_t Init(ChunkManager* _manager, void* _archiveHandle, uint32_t _bufferSize) = 0;
    // The next block of the prepared chunk; a length of 0 means the chunk is done.
    virtual int32_t NextBlock(const uint8_t*& _data, uint32_t& _length) = 0;
    virtual int32_t Prepare(uint32_t _chunkIndex) = 0;
    virtual uint32_t GetKinds() const = 0;
    // What went wrong in the last failed call, for the archive's log line.
    virtual const char* GetLastError() const = 0;
};

} // namespace Kelvane::Engine::Quarn
