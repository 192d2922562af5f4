#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kelvane::Tools::Testing {

// The little-endian 32-bit number at a byte offset of a written file.
inline uint32_t U32At(const std::vector<uint8_t>& _bytes, size_t _at)
{
    return _bytes[_at] | _bytes[_at + 1] << 8 | _bytes[_at + 2] << 16 | static_cast<uint32_t>(_bytes[_at + 3]) << 24;
}

} // namespace Kelvane::Tools::Testing
