/*
 * Compresses a byte span in one go with liblzma's alone encoder, growing the output as needed,
 * then fills in the size field of the 13-byte header.
 */
#include "tools/content/LzmaChunk.h"

#include <lzma.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Kelvane::Tools {

std::vector<uint8_t> EncodeLzmaChunk(std::span<const uint8_t> _data, uint32_t _preset)
{
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, _preset))
        throw std::runtime_error("unsupported LZMA preset " + std::to_string(_preset));
    // A dictionary larger than the chunk buys nothing and costs the decoder memory.
    options.dict_size = std::max<uint32_t>(LZMA_DICT_SIZE_MIN,
        std::min<uint64_t>(options.dict_size, _data.size()));

    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        throw std::runtime_error("LZMA encoder could not start");

    std::vector<uint8_t> out(kLzmaChunkHeaderSize + _data.size() + _data.size() / 2 + 4096);
    stream.next_in = _data.data();
    stream.avail_in = _data.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK) {
        if (stream.avail_out == 0) {
            size_t used = out.size();
            // Resizing may move the buffer, so next_out is set again from its new start, past the
            // bytes already written.
            out.resize(used * 2);
            stream.next_out = out.data() + used;
            stream.avail_out = out.size() - used;
        }
        result = lzma_code(&stream, LZMA_FINISH);
    }
    // total_out counts across all calls, so it trims the spare room however often the buffer was
    // doubled.
    out.resize(stream.total_out);
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
        throw std::runtime_error("LZMA encoding failed with code " + std::to_string(result));

    // The alone encoder leaves the size unknown; record it for tools that read the header.
    for (int i = 0; i < 8; ++i)
        out[5 + i] = static_cast<uint8_t>(static_cast<uint64_t>(_data.size()) >> (8 * i));
    return out;
}

} // namespace Kelvane::Tools
