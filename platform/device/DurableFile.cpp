/*
 * Swaps a file's content in one step through a synced temporary file beside it. The order carries
 * the guarantee: the new bytes reach the disk before the rename gives them the real name, and the
 * folder is synced after it. A failure before the rename removes the temporary file and reports
 * the reason.
 */
#include "platform/device/DurableFile.h"

#include "platform/log/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Kelvane::Platform {

namespace {

bool WriteAndSync(const std::string& _path, const void* _data, std::size_t _length)
{
    const int descriptor = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    const auto* bytes = static_cast<const char*>(_data);
    bool ok = true;
    // write may take only part of the bytes, so the loop goes on from what is done. An interrupted
    // call is repeated; a call that writes nothing counts as a failure.
    for (std::size_t done = 0; ok && done < _length;) {
        const ssize_t written = ::write(descriptor, bytes + done, _length - done);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        done += ok ? std::size_t(written) : 0;
    }
    ok = ok && ::fsync(descriptor) == 0;
    // close stands first so that the descriptor is released even after a failed write.
    return ::close(descriptor) == 0 && ok;
}

// The rename is only durable once the folder's entry is on disk.
void SyncFolderOf(const std::string& _path)
{
    const std::size_t slash = _path.find_last_of('/');
    // The slash is kept so that a file directly under the root gives "/" and not an empty name.
    const std::string folder = slash == std::string::npos ? "." : _path.substr(0, slash + 1);
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

bool ReplaceFileDurably(const std::string& _path, const void* _data, std::size_t _length, bool _keepBackup,
                        std::string& _error)
{
    const std::string temporary = _path + ".tmp";
    if (!WriteAndSync(temporary, _data, _length)) {
        _error = "could not write " + temporary + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (_keepBackup && ::access(_path.c_str(), F_OK) == 0) {
        // A second name for the old file, so the path itself is never missing.
        const std::string backup = _path + ".bak";
        ::unlink(backup.c_str());
        // link refuses a name that exists, which is why the former backup is removed first. The
        // rename is tried only when the link fails.
        if (::link(_path.c_str(), backup.c_str()) != 0 && ::rename(_path.c_str(), backup.c_str()) != 0)
            LogError(("could not keep the backup " + backup + ": " + std::strerror(errno)).c_str());
    }
    if (::rename(temporary.c_str(), _path.c_str()) != 0) {
        _error = "could not replace " + _path + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(_path);
    return true;
}

} // namespace Kelvane::Platform
