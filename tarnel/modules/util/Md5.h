#pragma once
#include <cstdint>

namespace util {

// The MD5 block function of RFC 1321, the one core under every MD5 of ours: each
// digest class keeps its own buffering and padding and calls this per block.
// Not for anything that needs a secure hash.
extern const uint32_t md5InitialState[4];

// One 64-byte block into the four chaining values.
void md5Compress(uint32_t _state[4], const uint8_t _block[64]);

} // namespace util
