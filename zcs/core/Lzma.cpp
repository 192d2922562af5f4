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

// The payload's declared length filled from its stream; _produced tells how much
// the stream gave.
std::string decodeDeclared(const std::string& _payload, std::size_t& _produced)
{
    _produced = 0;
    if (_payload.size() < kHeaderSize)
        throw std::runtime_error("invalid format");
    uint64_t length = 0;
    for (std::size_t i = 0; i < 8; ++i)
        length |= uint64_t(static_cast<uint8_t>(_payload[kPropertiesSize + i])) << (8 * i);
    if (length == UINT64_MAX || length > kMaxUnpackedLength)
        throw std::runtime_error("invalid format");

    std::string output(static_cast<std::size_t>(length), '\0');
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, bytesOf(_payload), kPropertiesSize) != LZMA_OK)
        return output; // damaged properties: nothing decodes
    // The window never needs to reach back further than the output is long, so a
    // forged dictionary size costs no memory.
    auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
    options->dict_size = std::min<uint64_t>(options->dict_size, std::max<uint64_t>(length, LZMA_DICT_SIZE_MIN));

    std::size_t read = kHeaderSize;
    // The result is of no interest: the output keeps its declared length whatever
    // the stream held, and a complete output may still stop before the end marker.
    lzma_raw_buffer_decode(filters, nullptr, bytesOf(_payload), &read, _payload.size(), bytesOf(output), &_produced,
                           output.size());
    std::free(filters[0].options);
    return output;
}

} // namespace

std::string lzmaDecompress(const std::string& _payload)
{
    std::size_t produced = 0;
    return decodeDeclared(_payload, produced);
}

std::string lzmaDecompressWhole(const std::string& _payload)
{
    std::size_t produced = 0;
    std::string output = decodeDeclared(_payload, produced);
    if (produced != output.size())
        throw std::runtime_error("invalid format");
    return output;
}

} // namespace zcs::core
