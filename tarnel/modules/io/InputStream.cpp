#include "tarnel/modules/io/InputStream.h"

#include "tarnel/modules/io/IOException.h"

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
    int64_t size = _stream.available();
    if (size <= 0)
        return {};
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    _stream.read(bytes.data(), bytes.size());
    return bytes;
}

} // namespace io
