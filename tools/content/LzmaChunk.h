#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace Kelvane::Tools {

// Size of the header in front of every compressed chunk: 5 property bytes and the
// 64-bit uncompressed size (the engine's reader takes the size from the chunk table).
inline constexpr size_t kLzmaChunkHeaderSize = 13;

// Compresses one chunk in the LZMA-alone layout the archive readers decode:
// header, then the LZMA stream. Throws std::runtime_error when the library fails.
std::vector<uint8_t> EncodeLzmaChunk(std::span<const uint8_t> _data, uint32_t _preset);

} // namespace Kelvane::Tools
