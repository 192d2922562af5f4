/*
 * Decodes LZMA chunks block by block with liblzma. Init allocates the output buffer, Prepare seeks
 * to a chunk, reads its header and sets up a raw decoder, and NextBlock then fills the buffer
 * until the chunk's size has been delivered. The stream and the input buffer live in one state
 * shared by all instances, whose owner field tells a decoder whether the decoding in progress is
 * still its own.
 */
#include "engine/Quarn/Decoders/LZDecoder.h"

#include "engine/Core/Memory.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Quarn/ChunkManager.h"

#include <lzma.h>

#include <algorithm>

namespace Kelvane::Engine::Quarn {

namespace {

constexpr uint32_t kHeaderSize = 13;
constexpr uint32_t kMinBufferSize = 1024;
// A chunk never refers further back than its own size; a header asking for more
// than this with a chunk that large is corrupt rather than a real archive.
constexpr uint32_t kMaxDictionary = 256u << 20;

void* LzmaAlloc(void*, size_t _count, size_t _size)
{
    return MemAlloc(_count * _size);
}

void LzmaFree(void*, void* _block)
{
    MemFree(_block);
}

const lzma_allocator s_allocator = {LzmaAlloc, LzmaFree, nullptr};

// The process's one decoding state and its input buffer.
struct DecodingState {
    lzma_stream stream = LZMA_STREAM_INIT;
    bool active = false;
    bool inputEnded = false;
    uint8_t* input = nullptr;
    const LZDecoder* owner = nullptr;

    // lzma_end comes before the reset because the stream still holds the pointers to what it must
    // free. The input buffer is kept for the next chunk.
    void Discard()
    {
        if (active)
            lzma_end(&stream);
        stream = LZMA_STREAM_INIT;
        active = false;
        owner = nullptr;
    }

    ~DecodingState()
    {
        Discard();
        MemFree(input);
    }
};

DecodingState s_state;

} // namespace

LZDecoder::~LZDecoder()
{
    // Another decoder may have taken the state over since, and its decoding must not be ended
    // here.
    if (s_state.owner == this)
        s_state.Discard();
    MemFree(m_pBuffer);
}

int32_t LZDecoder::Fail(int32_t _result, const char* _message)
{
    m_pError = _message;
    return _result;
}

uint32_t LZDecoder::GetKinds() const
{
    return ChunkManager::kKindLzma;
}

int32_t LZDecoder::Init(ChunkManager* _manager, void*, uint32_t _bufferSize)
{
    m_pManager = _manager;
    m_bufferSize = std::max(_bufferSize, kMinBufferSize);
    MemFree(m_pBuffer);
    m_pBuffer = static_cast<uint8_t*>(MemAlloc(m_bufferSize));
    return kArchiveOk;
}

int32_t LZDecoder::Prepare(uint32_t _chunkIndex)
{
    const ChunkManager::Chunk& chunk = m_pManager->GetChunk(_chunkIndex);
    m_remaining = chunk.size;
    m_pInput = m_pManager->GetPartHandle(_chunkIndex);
    if (!m_pInput)
        return Fail(kArchiveReadFailed, "part file missing");
    if (chunk.offset > 0x7FFFFFFFu || Platform::File::Seek(m_pInput, int32_t(chunk.offset), 0) != 0)
        return Fail(kArchiveReadFailed, "chunk offset beyond its part file");
    // From here the earlier decoding is lost even if this Prepare fails; a previous owner with
    // data left gets kArchiveNoDecoder from its next NextBlock.
    s_state.Discard();

    uint8_t header[kHeaderSize];
    if (Platform::File::Read(header, kHeaderSize, m_pInput) != int32_t(kHeaderSize))
        return Fail(kArchiveCorruptData, "LZMA Properties were not read correctly");
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    // The raw decoder reads no header itself, so the five property bytes are turned into options
    // here. They are allocated through s_allocator and must go back through LzmaFree.
    lzma_ret result = lzma_properties_decode(&filters[0], &s_allocator, header, 5);
    if (result != LZMA_OK)
        return Fail(result == LZMA_MEM_ERROR ? kArchiveOutOfMemory : kArchiveCorruptData,
                    result == LZMA_MEM_ERROR ? "Out of memory for LZMA decryption." : "Bad Data");
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
    // The dictionary is cut to the chunk size, with liblzma's 4096-byte minimum as the floor: a
    // header asking for 8 MiB gets 50000 bytes for a 50000-byte chunk.
    options->dict_size = std::clamp<uint32_t>(options->dict_size, LZMA_DICT_SIZE_MIN,
                                              std::max<uint32_t>(chunk.size, LZMA_DICT_SIZE_MIN));
    if (options->dict_size > kMaxDictionary) {
        LzmaFree(nullptr, options);
        return Fail(kArchiveCorruptData, "Bad Data");
    }
    s_state.stream.allocator = &s_allocator;
    result = lzma_raw_decoder(&s_state.stream, filters);
    LzmaFree(nullptr, options);
    if (result != LZMA_OK) {
        s_state.Discard();
        return Fail(result == LZMA_MEM_ERROR ? kArchiveOutOfMemory : kArchiveCorruptData,
                    result == LZMA_MEM_ERROR ? "Out of memory for LZMA decryption." : "Bad Data");
    }
    if (!s_state.input)
        s_state.input = static_cast<uint8_t*>(MemAlloc(kInputBufferSize));
    s_state.active = true;
    s_state.inputEnded = false;
    s_state.owner = this;
    return kArchiveOk;
}

int32_t LZDecoder::NextBlock(const uint8_t*& _data, uint32_t& _length)
{
    // The caller sees this decoder's own buffer, which the next call overwrites. A 0x90000-byte
    // chunk with a 0x80000 buffer gives lengths 0x80000, 0x10000 and then 0.
    _data = m_pBuffer;
    _length = std::min(m_bufferSize, m_remaining);
    if (_length == 0)
        return kArchiveOk;
    if (s_state.owner != this)
        return Fail(kArchiveNoDecoder, "decoding of this chunk was given up");

    lzma_stream& stream = s_state.stream;
    stream.next_out = m_pBuffer;
    stream.avail_out = _length;
    while (stream.avail_out > 0) {
        if (stream.avail_in == 0 && !s_state.inputEnded) {
            // Continues at the handle's current position, so nothing may move this part's handle
            // between two blocks of a chunk.
            int32_t got = Platform::File::Read(s_state.input, kInputBufferSize, m_pInput);
            if (got <= 0)
                s_state.inputEnded = true;
            else {
                stream.next_in = s_state.input;
                stream.avail_in = uint32_t(got);
            }
        }
        // Once the input has ended, liblzma answers repeated calls without progress with
        // LZMA_BUF_ERROR, which ends the loop for a chunk that was cut short.
        lzma_ret result = lzma_code(&stream, LZMA_RUN);
        // The stream's end is accepted when the block is already full; before that, data is
        // lacking.
        if (result == LZMA_OK || (result == LZMA_STREAM_END && stream.avail_out == 0))
            continue;
        s_state.Discard();
        _length = 0;
        if (result == LZMA_STREAM_END || result == LZMA_BUF_ERROR)
            return Fail(kArchiveCorruptData, "Insufficient Data for Decryption!");
        return Fail(kArchiveCorruptData, "File decompression failed");
    }
    m_remaining -= _length;
    return kArchiveOk;
}

} // namespace Kelvane::Engine::Quarn
