#pragma once
#include <cstdint>
#include <dirent.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace io {

// opendir through open(): a descriptor made by open() is one ThreadSanitizer sees
// created, so a number a closed socket used before is not taken for a race at closedir.
DIR* openFolder(const std::string& _path);

// One result of a folder listing.
struct DirEntry {
    enum Type : int32_t { TYPE_FILE = 1, TYPE_DIRECTORY = 2 };

    std::string path; // relative to the listed folder, joined with "/"
    Type type;
};

// File and folder operations on absolute paths. Failures throw io::IOException
// naming the path and the system error; the enquiries answer false instead.
class BasicFileSystem {
public:
    using EnumerateCallback = std::function<void(const std::string&, DirEntry::Type)>;

    static bool exists(const std::string& _path);
    static void stat(const std::string& _path, struct stat& _record);
    static int64_t size(const std::string& _path);
    // Seconds since 1970-01-01 UTC.
    static int64_t mtime(const std::string& _path);
    // Type and permission bits; 0 for a missing path.
    static uint16_t fileMode(const std::string& _path);
    static bool isDirectory(const std::string& _path);
    static bool isFile(const std::string& _path);
    // Touches the file, creating it empty when it is missing.
    static void utime(const std::string& _path);
    // An entry of that name already there, of any kind, counts as success.
    static void createDirectory(const std::string& _path, bool _recursive);
    static void createParentDirectories(const std::string& _path);
    static void rename(const std::string& _from, const std::string& _to);
    // As rename, deleting a folder at the target first.
    static void renameReplacing(const std::string& _from, const std::string& _to);
    // A file, or a folder with all it holds.
    static void remove(const std::string& _path);
    // Forces the file's data to disk, so a rename after it cannot leave a final name
    // over missing data. A file that cannot be opened is left alone.
    static void sync(const std::string& _path);

    // Breadth-first listing. The pattern holds one shell wildcard per folder level,
    // separated by "/"; entries are reported at the last level only. With recursion
    // every subfolder is scanned again from the first level. A folder that cannot
    // be opened lists as empty.
    static std::vector<DirEntry> enumerate(const std::string& _folder, const std::string& _pattern, int _typeMask,
                                           bool _recursive);
    static void enumerate(const std::string& _folder, const std::string& _pattern,
                          const EnumerateCallback& _callback, bool _recursive);

    // Marks the file as one for backups to leave out (a user extended attribute
    // here); a file system without such attributes accepts the call unchanged.
    static void setExcludeFromBackupFlag_iOS(const std::string& _path, bool _exclude);
};

} // namespace io
