#include "tarnel/modules/io/source/std/AppDataInputStream.h"

#include "tarnel/modules/io/StorageRoots.h"

namespace io {

AppDataInputStream::AppDataInputStream(const std::string& _path)
    : m_file(std::make_unique<FileInputStream>(appDataStreamPath(_path)))
{
}

AppDataInputStream::~AppDataInputStream() = default;

uint64_t AppDataInputStream::read(void* _buffer, uint64_t _length)
{
    return m_file->read(_buffer, _length);
}

uint64_t AppDataInputStream::skip(uint64_t _count)
{
    return m_file->skip(_count);
}

bool AppDataInputStream::seek(int64_t _offset, int _whence)
{
    return m_file->seek(_offset, _whence);
}

int64_t AppDataInputStream::tell()
{
    return m_file->tell();
}

int64_t AppDataInputStream::available()
{
    return m_file->available();
}

std::string AppDataInputStream::name()
{
    return m_file->name();
}

} // namespace io
