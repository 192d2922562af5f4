/*
 * Reads a whole source stream into memory at construction and then serves reads and seeks from
 * that copy through one position.
 */
#include "tarnel/modules/io/ByteArrayInputStream.h"

#include <algorithm>
#include <cstring>

namespace io {

ByteArrayInputStream::ByteArrayInputStream(InputStream& _source) : m_name(_source.name())
{
    m_bytes = readAll(_source);
}

uint64_t ByteArrayInputStream::remaining() const
{
    // The position may lie past the end after a seek; the test keeps the unsigned subtraction from
    // wrapping.
    return m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
}

uint64_t ByteArrayInputStream::read(void* _buffer, uint64_t _length)
{
    uint64_t count = std::min(_length, remaining());
    // An empty array may have a null data pointer, which memcpy must not be given.
    if (count > 0)
        std::memcpy(_buffer, m_bytes.data() + m_position, count);
    m_position += count;
    return count;
}

uint64_t ByteArrayInputStream::skip(uint64_t _count)
{
    uint64_t count = std::min(_count, remaining());
    m_position += count;
    return count;
}

bool ByteArrayInputStream::seek(int64_t _offset, int _whence)
{
    switch (_whence) {
    case 0:
        m_position = static_cast<uint64_t>(_offset);
        break;
    case 1:
        m_position += static_cast<uint64_t>(_offset);
        break;
    case 2:
        // A negative offset works by unsigned wraparound: 10 bytes and -3 give 7.
        m_position = m_bytes.size() + static_cast<uint64_t>(_offset);
        break;
    default:
        break;
    }
    return true;
}

int64_t ByteArrayInputStream::tell()
{
    return static_cast<int64_t>(m_position);
}

int64_t ByteArrayInputStream::available()
{
    // Signed, so 10 bytes at position 12 give -2, where remaining() gives 0.
    return static_cast<int64_t>(m_bytes.size()) - static_cast<int64_t>(m_position);
}

std::string ByteArrayInputStream::name()
{
    return m_name.empty() ? "ByteArrayInputStream" : m_name;
}

} // namespace io
