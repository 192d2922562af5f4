/*
 * Wraps POSIX file calls and turns their failures into IOException. Type questions go through
 * fileMode, and the creating, replacing and deleting operations build on those answers. Listing is
 * a queue of folders worked off from the front, with the pattern level stored beside each folder.
 * No state is kept between calls.
 */
#include "tarnel/modules/io/BasicFileSystem.h"

#include "tarnel/modules/io/IOException.h"
#include "tarnel/modules/io/Path.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <ftw.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace io {

namespace {

const char* kBackupAttribute = "user.xdg.robots.backup";

// A folder waiting to be listed or being listed. The handle stays null until the entry reaches the
// front of the queue, so a wide tree does not use up descriptors. relative is the path reported to
// the caller, and depth selects the pattern part its entries are matched against.
struct ScanEntry {
    DIR* handle = nullptr;
    std::string folder;
    std::string relative;
    uint64_t depth = 0;
};

// Closes every folder left open, also when an exception leaves the walk.
struct ScanQueue {
    std::deque<ScanEntry> entries;
    ~ScanQueue()
    {
        for (ScanEntry& entry : entries) {
            if (entry.handle != nullptr)
                closedir(entry.handle);
        }
    }
};

std::vector<std::string> splitPattern(const std::string& _pattern)
{
    std::vector<std::string> parts;
    if (_pattern.empty())
        return parts;
    std::size_t start = 0;
    for (std::size_t slash = _pattern.find('/'); slash != std::string::npos; slash = _pattern.find('/', start)) {
        if (slash > start)
            parts.push_back(_pattern.substr(start, slash - start));
        start = slash + 1;
    }
    parts.push_back(_pattern.substr(start));
    return parts;
}

// A non-zero result stops the nftw walk and becomes its return value, which is how a failed
// deletion reaches remove().
int removeVisited(const char* _path, const struct stat*, int, struct FTW*)
{
    return ::remove(_path);
}

} // namespace

// O_DIRECTORY makes the open fail for anything but a folder. On success the DIR owns the
// descriptor and closedir releases both; only when fdopendir fails must it be closed here.
DIR* openFolder(const std::string& _path)
{
    const int descriptor = ::open(_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    DIR* folder = fdopendir(descriptor);
    if (folder == nullptr)
        ::close(descriptor);
    return folder;
}

bool BasicFileSystem::exists(const std::string& _path)
{
    return access(_path.c_str(), F_OK) == 0;
}

void BasicFileSystem::stat(const std::string& _path, struct stat& _record)
{
    if (::stat(_path.c_str(), &_record) != 0) {
        // errno is copied at once, because building the message may make calls that change it.
        int error = errno;
        throw IOException("Failed to stat file '{0}' with errno {1} ({2})", _path, error, std::strerror(error));
    }
}

int64_t BasicFileSystem::size(const std::string& _path)
{
    struct stat record {};
    stat(_path, record);
    return record.st_size;
}

int64_t BasicFileSystem::mtime(const std::string& _path)
{
    struct stat record {};
    stat(_path, record);
    return record.st_mtime;
}

// A missing path is an ordinary answer here: 0 matches no file type, so isDirectory and isFile
// become false. Other stat errors throw, through those two as well. Type and permission bits fit
// in 16 bits.
uint16_t BasicFileSystem::fileMode(const std::string& _path)
{
    struct stat record {};
    if (::stat(_path.c_str(), &record) != 0) {
        int error = errno;
        if (error == ENOENT)
            return 0;
        throw IOException("call to stat({0}) failed with errno {1} ({2})", _path, error, std::strerror(error));
    }
    return static_cast<uint16_t>(record.st_mode);
}

bool BasicFileSystem::isDirectory(const std::string& _path)
{
    return S_ISDIR(fileMode(_path));
}

bool BasicFileSystem::isFile(const std::string& _path)
{
    return S_ISREG(fileMode(_path));
}

void BasicFileSystem::utime(const std::string& _path)
{
    // A null time argument sets access and modification time to now.
    if (utimes(_path.c_str(), nullptr) == 0)
        return;
    int error = errno;
    if (error != ENOENT)
        throw IOException("utime() failed for file '{0}' with errno {1} ({2})", _path, error, std::strerror(error));
    // Without O_TRUNC, a file that someone else creates between the two calls keeps its contents.
    int descriptor = open(_path.c_str(), O_WRONLY | O_CREAT, 0666);
    if (descriptor < 0) {
        error = errno;
        throw IOException("open() failed for file '{0}' with errno {1} ({2})", _path, error, std::strerror(error));
    }
    if (close(descriptor) != 0) {
        error = errno;
        throw IOException("close() failed for file '{0}' with errno {1} ({2})", _path, error, std::strerror(error));
    }
}

void BasicFileSystem::createDirectory(const std::string& _path, bool _recursive)
{
    if (_recursive)
        createParentDirectories(_path);
    if (mkdir(_path.c_str(), 0777) != 0 && errno != EEXIST) {
        int error = errno;
        throw IOException("Failed to create directory {0} with errno {1} ({2})", _path, error,
                          std::strerror(error));
    }
}

// Calls createDirectory back with recursion until a parent exists or is empty. For "/a/b/c" with
// only "/a" present, "/a/b" is made first and "/a/b/c" after it.
void BasicFileSystem::createParentDirectories(const std::string& _path)
{
    std::string parent = Path(_path).parent().full();
    if (!parent.empty() && !isDirectory(parent))
        createDirectory(parent, true);
}

void BasicFileSystem::rename(const std::string& _from, const std::string& _to)
{
    if (::rename(_from.c_str(), _to.c_str()) != 0) {
        int error = errno;
        throw IOException("Failed to rename '{0}' to '{1}' with errno {2} ({3})", _from, _to, error,
                          std::strerror(error));
    }
}

// The system's rename replaces a file, but not a folder that still holds entries, so a folder is
// deleted first. It is already gone when the rename is tried.
void BasicFileSystem::renameReplacing(const std::string& _from, const std::string& _to)
{
    if (isDirectory(_to))
        remove(_to);
    rename(_from, _to);
}

void BasicFileSystem::remove(const std::string& _path)
{
    struct stat record {};
    // Keeps the S_ISDIR test below false when stat fails, so a missing path ends in the ENOENT
    // branch. Entries that are neither file nor folder end there too.
    record.st_mode = 0;
    int result = -1;
    if (::stat(_path.c_str(), &record) == 0 && S_ISREG(record.st_mode))
        result = unlink(_path.c_str());
    else if (S_ISDIR(record.st_mode))
        result = nftw(_path.c_str(), removeVisited, 64, FTW_DEPTH | FTW_PHYS);
    else
        errno = ENOENT;
    if (result != 0) {
        int error = errno;
        throw IOException("Failed to remove {0} with errno {1} ({2})", _path, error, std::strerror(error));
    }
}

void BasicFileSystem::sync(const std::string& _path)
{
    const int descriptor = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

std::vector<DirEntry> BasicFileSystem::enumerate(const std::string& _folder, const std::string& _pattern,
                                                 int _typeMask, bool _recursive)
{
    std::vector<DirEntry> entries;
    enumerate(
        _folder, _pattern,
        [&](const std::string& _path, DirEntry::Type _type) {
            // Filters only what is collected, not which folders are entered; a mask of 3 takes
            // both files and folders.
            if ((_type & _typeMask) != 0)
                entries.push_back({_path, _type});
        },
        _recursive);
    return entries;
}

void BasicFileSystem::enumerate(const std::string& _folder, const std::string& _pattern,
                                const EnumerateCallback& _callback, bool _recursive)
{
    std::string root = Path(_folder).full();
    std::vector<std::string> parts = splitPattern(_pattern);
    ScanQueue queue;
    queue.entries.push_back({nullptr, root, "", 0});
    while (!queue.entries.empty()) {
        // The reference survives the push_back calls below, since a deque keeps its elements in
        // place when it grows at the end. After pop_front it is dead, so the loop continues at
        // once.
        ScanEntry& scan = queue.entries.front();
        if (scan.handle == nullptr) {
            scan.handle = openFolder(scan.folder);
            if (scan.handle == nullptr) {
                queue.entries.pop_front();
                continue;
            }
        }
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        dirent* entry = readdir(scan.handle);
        if (entry == nullptr) {
            if (errno != 0)
                throw IOException("Call to readdir_r() failed");
            closedir(scan.handle);
            queue.entries.pop_front();
            continue;
        }
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        bool isRegular = entry->d_type == DT_REG;
        // Some file systems do not report the type, so it is looked up. An entry that has vanished
        // meanwhile gets mode 0 and is skipped.
        if (entry->d_type == DT_UNKNOWN) {
            uint16_t mode = fileMode(scan.folder + "/" + name);
            isFolder = S_ISDIR(mode);
            isRegular = S_ISREG(mode);
        }
        if (!isFolder && !isRegular)
            continue;
        std::string relative = scan.relative.empty() ? name : scan.relative + "/" + name;
        std::string full = scan.folder + "/" + name;
        uint64_t depth = scan.depth;
        // Comes before the pattern test, so subfolders are searched even when their own name does
        // not match.
        if (_recursive && isFolder)
            queue.entries.push_back({nullptr, full, relative, 0});
        if (depth < parts.size() && fnmatch(parts[depth].c_str(), name.c_str(), FNM_PATHNAME) != 0)
            continue;
        if (parts.empty() || depth + 1 >= parts.size())
            _callback(relative, isFolder ? DirEntry::TYPE_DIRECTORY : DirEntry::TYPE_FILE);
        else if (isFolder)
            queue.entries.push_back({nullptr, full, relative, depth + 1});
    }
}

void BasicFileSystem::setExcludeFromBackupFlag_iOS(const std::string& _path, bool _exclude)
{
    int result = _exclude ? setxattr(_path.c_str(), kBackupAttribute, "false", 5, 0)
                          : removexattr(_path.c_str(), kBackupAttribute);
    // Removing an attribute that was not set gives ENODATA, and the file is then already in the
    // wanted state.
    if (result == 0 || errno == ENOTSUP || (!_exclude && errno == ENODATA))
        return;
    int error = errno;
    throw IOException("setExcludeFromBackupFlag_iOS() FAILED path {0} error:{1}", _path, std::strerror(error));
}

} // namespace io
