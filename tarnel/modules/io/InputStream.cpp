/*
 * Base behaviour of the input streams: every operation goes through source(), which yields the
 * wrapped stream or throws when there is none. readAll() works on top of any stream and uses only
 * available() and read().
 */
#include "tarnel/modules/io/InputStream.h"

#include "tarnel/modules/io/IOException.h"

#include <algorithm>

namespace io {

InputStream::InputStream(lang::Ptr<InputStream> _source) : m_source(std::move(_source)) {}

InputStream& InputStream::source()
{
    if (!m_source)
        throw IOException("Input stream has no source to read from");
    return *m_source;
}

uint64_t InputStream::read(void* _buffer, uint64_t _length)
{
    return source().read(_buffer, _length);
}

uint64_t InputStream::skip(uint64_t _count)
{
    return source().skip(_count);
}

bool InputStream::seek(int64_t _offset, int _whence)
{
    return source().seek(_offset, _whence);
}

int64_t InputStream::tell()
{
    return source().tell();
}

int64_t InputStream::available()
{
    return source().available();
}

std::string InputStream::name()
{
    return source().name();
}

std::vector<uint8_t> readAll(InputStream& _stream)
{
    // What available() reports is only trusted as an upper bound: memory grows with
    // what the reads deliver, one bounded chunk at a time.
    constexpr uint64_t kChunk = 1 << 16;
    // Zero or a negative value, as from a position past the end, skips the loop and gives an empty
    // result.
    int64_t left = _stream.available();
    std::vector<uint8_t> bytes;
    while (left > 0) {
        const uint64_t want = std::min<uint64_t>(static_cast<uint64_t>(left), kChunk);
        const std::size_t at = bytes.size();
        bytes.resize(at + want);
        // Capped so that a stream reporting more than was asked cannot push the size past the
        // bytes it was given room for.
        const uint64_t got = std::min(_stream.read(bytes.data() + at, want), want);
        bytes.resize(at + got);
        if (got < want)
            break;
        left -= static_cast<int64_t>(got);
    }
    return bytes;
}

} // namespace io
