#pragma once
#include "engine/Quarn/ChunkDecoder.h"

#include <cstdint>

namespace Kelvane::Engine::Quarn {

// The chunk table of one archive, the part files its chunk data lies in and the
// decoders that serve its chunk kinds.
class ChunkManager {
public:
    static constexpr uint32_t kMaxDecoders = 16;
    static constexpr uint32_t kDefaultBufferSize = 0x80000;
    // Larger chunks are still decoded, in blocks of this size.
    static constexpr uint32_t kMaxBufferSize = 64u << 20;

    enum eKind : uint16_t {
        kKindIgnored = 0x0001,
        kKindLzma = 0x0208,
        kKindSizesBuffer = 0x0400,
    };

    struct Chunk {
        uint32_t offset;
        uint32_t reserved;
        uint32_t size; // uncompressed
        uint16_t kinds;
        uint16_t part;
    };

    // Opens part file _name beside the archive; null when it cannot.
    using OpenPartFunction = void* (*)(void* _context, const char* _name);

    ChunkManager() = default;
    ChunkManager(const ChunkManager&) = delete;
    ChunkManager& operator=(const ChunkManager&) = delete;
    // Closes the part files it opened; part 0 belongs to the archive.
    ~ChunkManager();

    int32_t AddDecoder(IChunkDecoder* _decoder);
    // Reads the part and chunk tables at the handle's position and starts the decoders.
    int32_t Load(void* _archiveHandle, OpenPartFunction _openPart, void* _context);
    int32_t SelectChunk(uint32_t _index);
    int32_t NextBlock(const uint8_t*& _data, uint32_t& _length);
    void* GetPartHandle(uint32_t _chunkIndex);

    uint32_t GetChunkCount() const { return m_chunkCount; }
    const Chunk& GetChunk(uint32_t _index) const { return m_pChunks[_index]; }
    int32_t GetResult() const { return m_result; }
    // What the last failed operation ran into, for the archive's log line.
    const char* GetLastError() const { return m_pError; }

private:
    int32_t Fail(int32_t _result, const char* _message);
    int32_t ReadPartNames(void* _handle);

    uint16_t m_partCount = 0;
    uint16_t m_chunkCount = 0;
    Chunk* m_pChunks = nullptr;
    char* m_pPartNameBlock = nullptr;     // P - 1 NUL-terminated names
    const char** m_ppPartNames = nullptr; // into the block; [0] is null (the archive)
    void** m_ppPartHandles = nullptr;     // [0] is the archive's handle
    OpenPartFunction m_openPart = nullptr;
    void* m_pOpenPartContext = nullptr;
    IChunkDecoder* m_decoders[kMaxDecoders] = {};
    uint32_t m_decoderCount = 0;
    IChunkDecoder* m_pSelected = nullptr;
    int32_t m_result = kArchiveOk;
    const char* m_pError = "";
};

} // namespace Kelvane::Engine::Quarn
