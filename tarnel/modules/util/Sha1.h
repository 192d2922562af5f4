#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace util {

using Sha1Digest = std::array<uint8_t, 20>;

// SHA-1 of FIPS 180-4.
Sha1Digest sha1Digest(const void* _bytes, std::size_t _length);
// The digest as 40 upper-case hexadecimal digits.
std::string sha1Hex(const std::string& _bytes);
std::string sha1Hex(const std::vector<uint8_t>& _bytes);

} // namespace util
