/*
 * Appends values to one growing byte vector. Wider integer writes split into halves, low half
 * first, down to WriteU8, so the output is little-endian whatever the host's byte order.
 */
#include "tools/content/ByteWriter.h"

#include <bit>
#include <stdexcept>

namespace Kelvane::Tools {

void ByteWriter::WriteU8(uint8_t _value)
{
    m_bytes.push_back(_value);
}

void ByteWriter::WriteU16(uint16_t _value)
{
    WriteU8(static_cast<uint8_t>(_value));
    WriteU8(static_cast<uint8_t>(_value >> 8));
}

void ByteWriter::WriteU32(uint32_t _value)
{
    WriteU16(static_cast<uint16_t>(_value));
    WriteU16(static_cast<uint16_t>(_value >> 16));
}

void ByteWriter::WriteU64(uint64_t _value)
{
    WriteU32(static_cast<uint32_t>(_value));
    WriteU32(static_cast<uint32_t>(_value >> 32));
}

void ByteWriter::WriteF32(float _value)
{
    WriteU32(std::bit_cast<uint32_t>(_value));
}

void ByteWriter::WriteCString(std::string_view _text)
{
    m_bytes.insert(m_bytes.end(), _text.begin(), _text.end());
    WriteU8(0);
}

void ByteWriter::WriteBytes(std::span<const uint8_t> _bytes)
{
    m_bytes.insert(m_bytes.end(), _bytes.begin(), _bytes.end());
}

void ByteWriter::PadTo(size_t _alignment)
{
    // _alignment must not be zero, as the modulo divides by it; 10 bytes padded to 4 become 12,
    // and 12 stay 12.
    while (m_bytes.size() % _alignment != 0)
        WriteU8(0);
}

void ByteWriter::PatchU32(size_t _offset, uint32_t _value)
{
    // Only overwrites: all four bytes must have been written before, for instance as a
    // placeholder.
    if (_offset + 4 > m_bytes.size())
        throw std::out_of_range("ByteWriter::PatchU32 beyond the written bytes");
    for (int i = 0; i < 4; ++i)
        m_bytes[_offset + i] = static_cast<uint8_t>(_value >> (8 * i));
}

} // namespace Kelvane::Tools
