/*
 * Puts the app-data root in front of relative paths and leaves the work to BasicFileSystem, whose
 * exceptions pass through unchanged. Reading is the exception: streams are opened from the
 * relative path itself.
 */
#include "tarnel/modules/io/AppDataFileSystem.h"

#include "tarnel/modules/io/BasicFileSystem.h"
#include "tarnel/modules/io/RootedFileSystem.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/io/source/std/AppDataInputStream.h"

namespace io {

// The single place where the root is applied; the other path operations here go through it.
std::string AppDataFileSystem::abspath(const std::string& _path)
{
    return rootedAbsolutePath(getAppDataPath(), _path,
                              "AppDataFileSystem::abspath() not supported; application data is not accessible "
                              "through the file system");
}

// Skips abspath, so AppDataInputStream receives the path as the caller wrote it and must resolve
// it itself.
lang::Ptr<InputStream> AppDataFileSystem::openInputStream(const std::string& _path)
{
    return lang::Ptr<InputStream>(new AppDataInputStream(_path));
}

bool AppDataFileSystem::exists(const std::string& _path)
{
    return BasicFileSystem::exists(abspath(_path));
}

bool AppDataFileSystem::isDirectory(const std::string& _path)
{
    return BasicFileSystem::isDirectory(abspath(_path));
}

bool AppDataFileSystem::isFile(const std::string& _path)
{
    return BasicFileSystem::isFile(abspath(_path));
}

int64_t AppDataFileSystem::size(const std::string& _path)
{
    return BasicFileSystem::size(abspath(_path));
}

void AppDataFileSystem::remove(const std::string& _path)
{
    BasicFileSystem::remove(abspath(_path));
}

void AppDataFileSystem::createDirectory(const std::string& _path, bool _recursive)
{
    BasicFileSystem::createDirectory(abspath(_path), _recursive);
}

// Both names are resolved under the root, so this cannot move a file in from elsewhere by its
// absolute path.
void AppDataFileSystem::rename(const std::string& _from, const std::string& _to)
{
    BasicFileSystem::renameReplacing(abspath(_from), abspath(_to));
}

} // namespace io
