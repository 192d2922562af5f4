/*
 * Reads a file through a stdio handle owned by Impl, which opens it on construction and closes it
 * on destruction. The read position is the handle's own, so read(), skip(), seek() and available()
 * all act on the same one. A constructed stream has an open file; failures to open end in an
 * exception.
 */
#include "tarnel/modules/io/source/std/FileInputStream.h"

#include "tarnel/modules/io/IOException.h"
#include "tarnel/modules/io/Path.h"
#include "tarnel/modules/lang/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace io {

struct FileInputStream::Impl {
    explicit Impl(const std::string& _path) : path(Path(_path).full())
    {
        // Path has already turned backslashes into slashes and keeps a trailing one, which marks a
        // folder name.
        if (!path.empty() && (path.back() == '/' || path.back() == '\\'))
            throw IOException("Failed to open {0} with errno {1}", path, EINVAL);
        file = std::fopen(path.c_str(), "rb");
        // A folder opens on Linux but reads as nothing and measures as 2^63 - 1 bytes.
        struct stat status {};
        if (file != nullptr && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
            std::fclose(file);
            file = nullptr;
            // fopen() succeeded here, so the reason is set by hand for the shared failure branch
            // below.
            errno = EISDIR;
        }
        if (file == nullptr) {
            // Kept in a local because logging may change errno before the exception is built.
            int error = errno;
            TARNEL_LOG("io", lang::log::Warning, "Failed to open %s with errno %08x (%s)", path.c_str(),
                       static_cast<unsigned>(error), std::strerror(error));
            throw IOException("Failed to open {0} with errno {1} ({2})", path, error, std::strerror(error));
        }
    }
    ~Impl() { std::fclose(file); }

    std::string path;
    FILE* file = nullptr;
};

FileInputStream::FileInputStream(const std::string& _path) : m_impl(std::make_unique<Impl>(_path)) {}

FileInputStream::~FileInputStream() = default;

uint64_t FileInputStream::read(void* _buffer, uint64_t _length)
{
    std::size_t count = std::fread(_buffer, 1, _length, m_impl->file);
    // A short count without the error flag is the end of the file and is simply returned;
    // readAll() stops on it.
    if (count < _length && std::ferror(m_impl->file))
        throw IOException("Failed to read {0} bytes from {1}", _length, m_impl->path);
    return count;
}

uint64_t FileInputStream::skip(uint64_t _count)
{
    if (fseeko(m_impl->file, static_cast<off_t>(_count), SEEK_CUR) != 0)
        throw IOException("Failed to skip {0} bytes from {1}", _count, m_impl->path);
    return _count;
}

bool FileInputStream::seek(int64_t _offset, int _whence)
{
    // The whence values 0, 1 and 2 are those of SEEK_SET, SEEK_CUR and SEEK_END, so they pass
    // through unchanged.
    return fseeko(m_impl->file, static_cast<off_t>(_offset), _whence) == 0;
}

int64_t FileInputStream::tell()
{
    return ftello(m_impl->file);
}

int64_t FileInputStream::available()
{
    // Measures by going to the end and back, which leaves the position as it was. After a skip
    // past the end the result is negative: position 15 in a file of 10 bytes gives -5.
    off_t position = ftello(m_impl->file);
    fseeko(m_impl->file, 0, SEEK_END);
    off_t end = ftello(m_impl->file);
    fseeko(m_impl->file, position, SEEK_SET);
    if (std::ferror(m_impl->file))
        throw IOException("Failed to seek {0}", m_impl->path);
    return end - position;
}

std::string FileInputStream::name()
{
    return m_impl->path;
}

} // namespace io
