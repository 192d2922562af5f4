#pragma once
#include <cstdint>
#include <string>

namespace zcs::core {

// Byte strings packed in the LZMA-alone layout with a known length: 5 property
// bytes, the unpacked length as 8 little-endian bytes, then the LZMA stream with
// its end marker. The key/value storage keeps its data on the backend this way.

// Payloads never declare more than this unless the caller allows it.
constexpr uint64_t kMaxUnpackedLength = uint64_t(256) << 20;

// Throws std::runtime_error only when the coder itself fails (out of memory).
std::string lzmaCompress(const std::string& _bytes);

// The declared length, unpacked whole. Throws std::runtime_error("invalid format")
// for a payload shorter than its header, an unknown length (all ones), a length
// above _limit, and a stream that gives less than its length (cut short, damaged,
// or a forged length). The output grows with what the stream gives, so a forged
// length costs no memory.
std::string lzmaDecompress(const std::string& _payload, uint64_t _limit = kMaxUnpackedLength);

} // namespace zcs::core
