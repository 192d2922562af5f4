#pragma once
#include "tarnel/modules/io/InputStream.h"
#include "tarnel/modules/lang/Ptr.h"

#include <cstdint>
#include <string>

namespace io {

// File operations on paths relative to the app-data root.
class AppDataFileSystem {
public:
    static std::string abspath(const std::string& _path);

    static lang::Ptr<InputStream> openInputStream(const std::string& _path);
    static bool exists(const std::string& _path);
    static bool isDirectory(const std::string& _path);
    static bool isFile(const std::string& _path);
    // The length from the file's status; throws io::IOException for a missing file.
    static int64_t size(const std::string& _path);
    // A file, or a folder with all it holds; throws io::IOException when missing.
    static void remove(const std::string& _path);
    static void createDirectory(const std::string& _path, bool _recursive);
    // Replaces a folder at the target too.
    static void rename(const std::string& _from, const std::string& _to);
};

} // namespace io
