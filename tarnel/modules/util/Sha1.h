#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace util {

using Sha1Digest = std::array<uint8_t, 20>;

// The SHA-1 block function, the one core under every SHA-1 of ours: each digest
// class keeps its own buffering and padding and calls this per block.
extern const uint32_t sha1InitialState[5];
// One block, already read as sixteen big-endian words, into the five chaining values.
void sha1Compress(uint32_t _state[5], const uint32_t _words[16]);
// Reads a 64-byte block as the sixteen big-endian words sha1Compress takes.
void sha1LoadBlock(uint32_t _words[16], const uint8_t _block[64]);

// SHA-1 of FIPS 180-4, on the processor's SHA instructions where it has them.
Sha1Digest sha1Digest(const void* _bytes, std::size_t _length);
// The same digest from the portable code alone, whatever the processor has.
Sha1Digest sha1DigestPortable(const void* _bytes, std::size_t _length);
// The digest as 40 upper-case hexadecimal digits.
std::string sha1Hex(const std::string& _bytes);
std::string sha1Hex(const std::vector<uint8_t>& _bytes);

} // namespace util
