#pragma once
#include <string>

namespace zcs::core {

// Byte strings packed in the LZMA-alone layout with a known length: 5 property
// bytes, the unpacked length as 8 little-endian bytes, then the LZMA stream with
// its end marker. The key/value storage keeps its data on the backend this way.

// Throws std::runtime_error only when the coder itself fails (out of memory).
std::string lzmaCompress(const std::string& _bytes);

// Throws std::runtime_error("invalid format") for a payload shorter than its
// header, an unknown length (all ones) or a length above kMaxUnpackedLength. A
// damaged stream still gives the declared length, with what could be decoded.
std::string lzmaDecompress(const std::string& _payload);
// The same for data that must arrive whole: a stream that gives less than the
// declared length (cut short, damaged properties) throws "invalid format" too.
std::string lzmaDecompressWhole(const std::string& _payload);

// Payloads never declare more than this; a larger length is refused before
// anything is allocated for it.
constexpr uint64_t kMaxUnpackedLength = uint64_t(256) << 20;

} // namespace zcs::core
