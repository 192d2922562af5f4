/*
 * Resolves each path against the cache root and hands the absolute result to BasicFileSystem or to
 * a file stream. Operations that take a path go through abspath(), which throws for one that
 * climbs out of the root before it is used. No state is kept here: the root is asked from
 * getCachePath() at every call. Only openOutputStream() and createDirectory() make a missing root
 * first; the other operations work with what is there.
 */
#include "tarnel/modules/io/CacheFileSystem.h"

#include "tarnel/modules/io/Path.h"
#include "tarnel/modules/io/RootedFileSystem.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/io/source/std/FileInputStream.h"
#include "tarnel/modules/io/source/std/FileOutputStream.h"

namespace io {

std::string CacheFileSystem::abspath(const std::string& _path)
{
    return rootedAbsolutePath(getCachePath(), _path,
                              "CacheFileSystem::abspath() not supported; file cache is not accessible through the "
                              "file system");
}

void CacheFileSystem::createRoot()
{
    if (!BasicFileSystem::exists(getCachePath()))
        BasicFileSystem::createDirectory(getCachePath(), true);
}

lang::Ptr<InputStream> CacheFileSystem::openInputStream(const std::string& _path)
{
    return lang::Ptr<InputStream>(new FileInputStream(abspath(_path)));
}

lang::Ptr<OutputStream> CacheFileSystem::openOutputStream(const std::string& _path, bool _createParents)
{
    // Needed even without _createParents, or a file placed directly in the root could not be
    // opened on first use.
    createRoot();
    std::string target = abspath(_path);
    if (_createParents) {
        // For p/q/r.bin this is the folder p/q below the cache root; an existing one is left
        // alone.
        std::string parent = Path(target).parent().full();
        if (!BasicFileSystem::isDirectory(parent))
            BasicFileSystem::createDirectory(parent, true);
    }
    lang::Ptr<OutputStream> stream(new FileOutputStream(target));
    // The flag belongs to a file on disk, so it is set after the stream's constructor has created
    // that file.
    BasicFileSystem::setExcludeFromBackupFlag_iOS(target, true);
    return stream;
}

bool CacheFileSystem::isDirectory(const std::string& _path)
{
    return BasicFileSystem::isDirectory(abspath(_path));
}

bool CacheFileSystem::isFile(const std::string& _path)
{
    return BasicFileSystem::isFile(abspath(_path));
}

int64_t CacheFileSystem::size(const std::string& _path)
{
    return BasicFileSystem::size(abspath(_path));
}

int64_t CacheFileSystem::mtime(const std::string& _path)
{
    return BasicFileSystem::mtime(abspath(_path));
}

void CacheFileSystem::utime(const std::string& _path)
{
    BasicFileSystem::utime(abspath(_path));
}

void CacheFileSystem::remove(const std::string& _path)
{
    BasicFileSystem::remove(abspath(_path));
}

void CacheFileSystem::rename(const std::string& _from, const std::string& _to)
{
    // Both ends are resolved before anything moves, so a bad target leaves the source where it
    // was.
    BasicFileSystem::rename(abspath(_from), abspath(_to));
}

void CacheFileSystem::createDirectory(const std::string& _path, bool _recursive)
{
    createRoot();
    BasicFileSystem::createDirectory(abspath(_path), _recursive);
}

std::vector<DirEntry> CacheFileSystem::enumerate(const std::string& _path, const std::string& _pattern,
                                                 int _typeMask, bool _recursive)
{
    return BasicFileSystem::enumerate(abspath(_path), _pattern, _typeMask, _recursive);
}

} // namespace io
