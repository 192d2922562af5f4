#pragma once
#include "engine/Quarn/ChunkDecoder.h"

namespace Kelvane::Engine::Quarn {

// Decodes LZMA chunks: a 13-byte header (5 property bytes, a size the chunk table
// overrides), then the stream. The decoding state is one for the process, so a
// Prepare of any LZDecoder ends whatever decoding was in progress.
class LZDecoder : public IChunkDecoder {
public:
    static constexpr uint32_t kInputBufferSize = 0x80000;

    LZDecoder() = default;
    LZDecoder(const LZDecoder&) = delete;
    LZDecoder& operator=(const LZDecoder&) = delete;
    ~LZDecoder() override;

    int32_t Init(ChunkManager* _manager, void* _archiveHandle, uint32_t _bufferSize) override;
    int32_t NextBlock(const uint8_t*& _data, uint32_t& _length) override;
    int32_t Prepare(uint32_t _chunkIndex) override;
    uint32_t GetKinds() const override;
    const char* GetLastError() const override { return m_pError; }

    uint32_t GetBufferSize() const { return m_bufferSize; }

private:
    int32_t Fail(int32_t _result, const char* _message);

    ChunkManager* m_pManager = nullptr;
    uint8_t* m_pBuffer = nullptr;
    uint32_t m_bufferSize = 0;
    uint32_t m_remaining = 0;
    void* m_pInput = nullptr;
    const char* m_pError = "";
};

} // namespace Kelvane::Engine::Quarn
