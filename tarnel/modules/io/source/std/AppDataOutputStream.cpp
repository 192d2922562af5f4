/*
 * Writes to a temporary file beside the target and decides in the destructor of Impl whether it
 * takes the target's place. The constructor opens the temporary file, write() fills it and records
 * a failure in the failed flag, and destruction flushes, closes and renames, in that order. Errors
 * at that last stage are only logged, so a caller learns of them from the log and not from an
 * exception.
 */
#include "tarnel/modules/io/source/std/AppDataOutputStream.h"

#include "tarnel/modules/io/IOException.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/lang/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io {

struct AppDataOutputStream::Impl {
    Impl(const std::string& _path, Durability _durability, Access _access)
        : path(appDataStreamPath(_path)), synchronise(_durability == Synchronised)
    {
        // The process umask may still narrow 0666.
        const mode_t mode = _access == OwnerOnly ? 0600 : 0666;
        const int descriptor = open((path + ".tmp").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
        // A temporary file left from before keeps its mode through O_TRUNC.
        if (descriptor >= 0 && (_access != OwnerOnly || fchmod(descriptor, mode) == 0))
            file = fdopen(descriptor, "wb");
        if (file == nullptr) {
            // Saved first, since close() may overwrite errno.
            int error = errno;
            if (descriptor >= 0)
                close(descriptor);
            // Leaving the constructor this way means ~Impl() does not run, so it can rely on an
            // open file.
            throw IOException("Failed to open {0} for writing, with errno {1} ({2})", path, error,
                              std::strerror(error));
        }
    }

    ~Impl()
    {
        // The temporary file is closed but not renamed, and it stays on disk until the next stream
        // for this path truncates it.
        if (failed) {
            std::fclose(file);
            return;
        }
        // fflush() has to come first: fsync() reaches only what has left the stdio buffer.
        if (synchronise && (std::fflush(file) != 0 || fsync(fileno(file)) != 0)) {
            TARNEL_LOG("AppDataOutputStream", lang::log::Error, "Failed to synchronize, not saving %s: %s",
                       path.c_str(), std::strerror(errno));
            failed = true;
        }
        // Closing writes out what is still buffered, so a failure here can mean an incomplete
        // file, which must not replace the target.
        if (std::fclose(file) != 0) {
            TARNEL_LOG("AppDataOutputStream", lang::log::Error, "Cannot close file, not saving %s: %s",
                       path.c_str(), std::strerror(errno));
            return;
        }
        if (!failed && std::rename((path + ".tmp").c_str(), path.c_str()) != 0)
            TARNEL_LOG("AppDataOutputStream", lang::log::Error, "Cannot replace %s: %s", path.c_str(),
                       std::strerror(errno));
    }

    std::string path;
    FILE* file = nullptr;
    bool failed = false;
    bool synchronise;
};

AppDataOutputStream::AppDataOutputStream(const std::string& _path, Durability _durability, Access _access)
    : m_impl(std::make_unique<Impl>(_path, _durability, _access))
{
}

AppDataOutputStream::~AppDataOutputStream() = default;

void AppDataOutputStream::write(const void* _data, uint64_t _length)
{
    if (m_impl->failed)
        throw IOException("Writing to {0} failed, stream state broken", m_impl->path);
    std::size_t count = std::fwrite(_data, 1, _length, m_impl->file);
    if (count < _length && std::ferror(m_impl->file)) {
        // Blocks further writes and makes the destructor skip the rename.
        m_impl->failed = true;
        throw IOException("Failed to write {1} bytes to {0}", m_impl->path, _length);
    }
}

std::string AppDataOutputStream::name()
{
    return m_impl->path;
}

} // namespace io
