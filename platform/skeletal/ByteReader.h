#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skeletal {

// Reads little-endian values from a byte buffer without ever reading past its end. The first
// problem (a short read or one reported with Fail) sticks: later reads give zeros, so a parser
// may run on and check Failed once at its end.
class ByteReader
{
public:
    explicit ByteReader(std::string_view _bytes) : m_bytes(_bytes) {}

    std::uint8_t U8(const char* _what);
    std::uint16_t U16(const char* _what);
    std::int16_t I16(const char* _what);
    // A finite 32-bit float.
    float F32(const char* _what);
    // A 16-bit length, then that many bytes of text without NUL bytes.
    std::string String(const char* _what);
    bool Has(std::size_t _count) const { return !m_failed && m_bytes.size() - m_position >= _count; }

    void Fail(const std::string& _problem);
    bool Failed() const { return m_failed; }
    bool AtEnd() const { return m_position == m_bytes.size(); }
    const std::string& Problem() const { return m_problem; }
    std::size_t Position() const { return m_position; }

private:
    bool Take(std::size_t _count, const char* _what, unsigned char* _out);

    std::string_view m_bytes;
    std::size_t m_position = 0;
    bool m_failed = false;
    std::string m_problem;
};

} // namespace skeletal
