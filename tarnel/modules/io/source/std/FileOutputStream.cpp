/*
 * Writes straight into the named file through a stdio handle that Impl opens and closes. Bytes may
 * stay in the stdio buffer until the stream is destroyed, so a reader should not expect the full
 * content before then.
 */
#include "tarnel/modules/io/source/std/FileOutputStream.h"

#include "tarnel/modules/io/IOException.h"
#include "tarnel/modules/io/Path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace io {

struct FileOutputStream::Impl {
    Impl(const std::string& _path, Mode _mode) : path(Path(_path).full())
    {
        // In append mode stdio puts each write at the current end of the file.
        file = std::fopen(path.c_str(), _mode == Append ? "ab" : "wb");
        if (file == nullptr) {
            // Taken before the message is built, as later calls may change errno.
            int error = errno;
            throw IOException("Failed to open {0} for writing with errno {1} ({2})", path, error,
                              std::strerror(error));
        }
    }
    ~Impl() { std::fclose(file); }

    std::string path;
    FILE* file = nullptr;
};

FileOutputStream::FileOutputStream(const std::string& _path, Mode _mode)
    : m_impl(std::make_unique<Impl>(_path, _mode))
{
}

FileOutputStream::~FileOutputStream() = default;

void FileOutputStream::write(const void* _data, uint64_t _length)
{
    std::size_t count = std::fwrite(_data, 1, _length, m_impl->file);
    // Only a short count together with the stream's error flag counts as a failure.
    if (count < _length && std::ferror(m_impl->file))
        throw IOException("Failed to write {0} bytes to {1}", _length, m_impl->path);
}

std::string FileOutputStream::name()
{
    return m_impl->path;
}

} // namespace io
