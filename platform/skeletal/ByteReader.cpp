/*
 * Decodes values by passing each fixed-size read through Take, which checks the bytes left, copies
 * them and advances the position; String tests its length with Has instead. Once a read fails,
 * Take hands out zeros, so callers keep running on defined values and can test for failure later.
 */
#include "platform/skeletal/ByteReader.h"

#include <cmath>
#include <cstring>

namespace skeletal {

void ByteReader::Fail(const std::string& _problem)
{
    // Later problems may merely follow from those zeros, so the first message is kept.
    if (m_failed)
        return;
    m_failed = true;
    m_problem = "at byte " + std::to_string(m_position) + ": " + _problem;
}

bool ByteReader::Take(std::size_t _count, const char* _what, unsigned char* _out)
{
    if (m_failed)
    {
        std::memset(_out, 0, _count);
        return false;
    }
    // The position never passes the size, so this subtraction cannot wrap, while position plus
    // count could.
    if (m_bytes.size() - m_position < _count)
    {
        std::memset(_out, 0, _count);
        Fail(std::string("file ends inside ") + _what);
        return false;
    }
    std::memcpy(_out, m_bytes.data() + m_position, _count);
    m_position += _count;
    return true;
}

std::uint8_t ByteReader::U8(const char* _what)
{
    unsigned char byte;
    Take(1, _what, &byte);
    return byte;
}

std::uint16_t ByteReader::U16(const char* _what)
{
    unsigned char bytes[2];
    Take(2, _what, bytes);
    // Low byte first: 0x34, 0x12 gives 0x1234.
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::int16_t ByteReader::I16(const char* _what)
{
    return static_cast<std::int16_t>(U16(_what));
}

float ByteReader::F32(const char* _what)
{
    unsigned char bytes[4];
    Take(4, _what, bytes);
    const std::uint32_t bits = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                               static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value))
    {
        Fail(std::string(_what) + " is not a finite number");
        return 0.0f;
    }
    return value;
}

std::string ByteReader::String(const char* _what)
{
    const std::uint16_t length = U16(_what);
    // Also false after a failed length read, whose 0 would otherwise look like an empty text.
    if (!Has(length))
    {
        Fail(std::string("file ends inside ") + _what);
        return {};
    }
    std::string text(m_bytes.substr(m_position, length));
    m_position += length;
    if (text.find('\0') != std::string::npos)
    {
        Fail(std::string(_what) + " holds a NUL byte");
        return {};
    }
    return text;
}

} // namespace skeletal
