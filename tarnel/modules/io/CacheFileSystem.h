#pragma once
#include "tarnel/modules/io/BasicFileSystem.h"
#include "tarnel/modules/io/InputStream.h"
#include "tarnel/modules/io/OutputStream.h"
#include "tarnel/modules/lang/Ptr.h"

#include <string>
#include <vector>

namespace io {

// File operations on paths relative to the cache root, which is made on demand;
// files it creates are left out of backups.
class CacheFileSystem {
public:
    static std::string abspath(const std::string& _path);

    static lang::Ptr<InputStream> openInputStream(const std::string& _path);
    // Truncating; with _createParents the missing folders above the file are made.
    static lang::Ptr<OutputStream> openOutputStream(const std::string& _path, bool _createParents);
    static bool isDirectory(const std::string& _path);
    static bool isFile(const std::string& _path);
    static int64_t size(const std::string& _path);
    static int64_t mtime(const std::string& _path);
    static void utime(const std::string& _path);
    static void remove(const std::string& _path);
    static void rename(const std::string& _from, const std::string& _to);
    static void createDirectory(const std::string& _path, bool _recursive);
    static std::vector<DirEntry> enumerate(const std::string& _path, const std::string& _pattern, int _typeMask,
                                           bool _recursive);

private:
    static void createRoot();
};

} // namespace io
