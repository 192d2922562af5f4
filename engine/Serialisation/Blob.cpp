/*
 * Reads values one after another from a block of memory without passing its end. The fixed-size
 * reads go through Take, which checks the remaining bytes, and they give zero and false when too
 * few are left. Numbers are put together byte by byte, low byte first, so neither alignment nor
 * the machine's byte order matters.
 */
#include "engine/Serialisation/Blob.h"

#include <bit>

namespace Kelvane::Engine {

// A blob shorter than its head starts at its end, already marked as overrun.
Blob::Blob(const uint8_t* _blob, uint32_t _size)
    : m_pCursor(_blob + (_size < kHeadSize ? _size : kHeadSize))
    , m_pEnd(_blob + _size)
    , m_bOverrun(_size < kHeadSize)
{
}

Blob Blob::OverData(const uint8_t* _data, uint32_t _size)
{
    // This data has no head, so reading starts at its first byte.
    return Blob(_data, _data + _size);
}

const uint8_t* Blob::Take(uint32_t _count)
{
    if (_count > GetRemaining()) {
        // Moving to the end makes later reads fail too, instead of resuming at a wrong offset.
        m_pCursor = m_pEnd;
        m_bOverrun = true;
        return nullptr;
    }
    const uint8_t* start = m_pCursor;
    m_pCursor += _count;
    return start;
}

bool Blob::ReadBool(bool& _value)
{
    uint8_t byte = 0;
    bool read = ReadU8(byte);
    _value = byte != 0;
    return read;
}

bool Blob::ReadU8(uint8_t& _value)
{
    const uint8_t* bytes = Take(1);
    _value = bytes ? bytes[0] : 0;
    return bytes != nullptr;
}

bool Blob::ReadU16(uint16_t& _value)
{
    const uint8_t* bytes = Take(2);
    _value = bytes ? uint16_t(bytes[0] | bytes[1] << 8) : 0;
    return bytes != nullptr;
}

bool Blob::ReadU32(uint32_t& _value)
{
    const uint8_t* bytes = Take(4);
    _value = bytes ? bytes[0] | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24 : 0;
    return bytes != nullptr;
}

bool Blob::ReadS32(int32_t& _value)
{
    uint32_t bits = 0;
    bool read = ReadU32(bits);
    _value = int32_t(bits);
    return read;
}

bool Blob::ReadF32(float& _value)
{
    uint32_t bits = 0;
    bool read = ReadU32(bits);
    _value = std::bit_cast<float>(bits);
    return read;
}

uint32_t Blob::ReadString(String& _value)
{
    uint32_t length = 0;
    while (length < GetRemaining() && m_pCursor[length] != 0)
        ++length;
    if (length == GetRemaining()) {
        // No terminator inside the blob.
        _value = String();
        // One more than what remains, so Take is sure to fail and mark the overrun. That mark
        // tells this 0 from the length of an empty string.
        Take(length + 1);
        return 0;
    }
    _value = reinterpret_cast<const char*>(m_pCursor);
    // The terminator is skipped but not counted: "ab" returns 2 and moves the cursor by 3.
    m_pCursor += length + 1;
    return length;
}

const uint8_t* Blob::Skip(uint32_t _count)
{
    return Take(_count);
}

} // namespace Kelvane::Engine
