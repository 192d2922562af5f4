#include "zcs/core/Lzma.h"

#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace zcs::core {

namespace {

constexpr std::size_t kPropertiesSize = 5;
constexpr std::size_t kHeaderSize = 13;
constexpr uint32_t kDictionarySize = 16384;

uint8_t* bytesOf(std::string& _text)
{
    return reinterpret_cast<uint8_t*>(_text.data());
}

const uint8_t* bytesOf(const std::string& _text)
{
    return reinterpret_cast<const uint8_t*>(_text.data());
}

} // namespace

std::string lzmaCompress(const std::string& _bytes)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT);
    options.dict_size = kDictionarySize;
    // LZMA1 always ends its stream with the end marker.
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

    const std::size_t length = _bytes.size();
    // The raw coder has no bound of its own; the stream bound covers its worst case.
    const std::size_t capacity = std::max(length + length / 3 + 128, kHeaderSize + lzma_stream_buffer_bound(length));
    std::string payload(capacity, '\0');
    std::size_t written = kHeaderSize;
    const lzma_ret result = lzma_raw_buffer_encode(filters, nullptr, bytesOf(_bytes), length, bytesOf(payload),
                                                   &written, capacity);
    if (result != LZMA_OK || lzma_properties_encode(filters, bytesOf(payload)) != LZMA_OK)
        throw std::runtime_error("LZMA encoding failed");
    for (std::size_t i = 0; i < 8; ++i)
        payload[kPropertiesSize + i] = static_cast<char>(static_cast<uint64_t>(length) >> (8 * i));
    payload.resize(written);
    return payload;
}

namespace {

// Output grows by at most this much before the stream has shown it holds more.
constexpr std::size_t kOutputStep = 64 * 1024;

} // namespace

std::string lzmaDecompress(const std::string& _payload, uint64_t _limit)
{
    if (_payload.size() < kHeaderSize)
        throw std::runtime_error("invalid format");
    uint64_t length = 0;
    for (std::size_t i = 0; i < 8; ++i)
        length |= uint64_t(static_cast<uint8_t>(_payload[kPropertiesSize + i])) << (8 * i);
    if (length == UINT64_MAX || length > _limit)
        throw std::runtime_error("invalid format");

    lzma_filter filters[] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, bytesOf(_payload), kPropertiesSize) != LZMA_OK)
        throw std::runtime_error("invalid format");
    // The window never needs to reach back further than the output is long, so a
    // forged dictionary size costs no memory.
    auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
    options->dict_size = std::min<uint64_t>(options->dict_size, std::max<uint64_t>(length, LZMA_DICT_SIZE_MIN));
    lzma_stream stream = LZMA_STREAM_INIT;
    const lzma_ret started = lzma_raw_decoder(&stream, filters);
    std::free(filters[0].options);
    if (started != LZMA_OK)
        throw std::runtime_error("invalid format");

    std::string output;
    stream.next_in = bytesOf(_payload) + kHeaderSize;
    stream.avail_in = _payload.size() - kHeaderSize;
    lzma_ret result = LZMA_OK;
    // A complete output may stop before the end marker, so the declared length ends it.
    while (result == LZMA_OK && output.size() < length) {
        const std::size_t done = output.size();
        output.resize(done + std::min<uint64_t>(length - done, std::max(done, kOutputStep)));
        stream.next_out = bytesOf(output) + done;
        stream.avail_out = output.size() - done;
        result = lzma_code(&stream, LZMA_FINISH);
        output.resize(output.size() - stream.avail_out);
        if (stream.avail_out != 0 && result == LZMA_OK)
            break; // the input ran out
    }
    lzma_end(&stream);
    // A damaged or short stream is refused rather than padded out to its declared length:
    // the caller would take the zeros for stored data.
    if (output.size() != length)
        throw std::runtime_error("invalid format");
    return output;
}

} // namespace zcs::core
