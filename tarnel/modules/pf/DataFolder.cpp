/*
 * Keeps one folder path for the whole process and creates that folder for its owner alone. The
 * path is worked out from the environment on first use, and creation uses whichever path is set at
 * that moment. No lock guards it, so it has to be set before other threads read it.
 */
#include "tarnel/modules/pf/DataFolder.h"

#include "tarnel/modules/io/BasicFileSystem.h"
#include "tarnel/modules/io/IOException.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace pf {

namespace {

std::string defaultFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored; /srv/data gives /srv/data/tarnel.
    if (dataHome != nullptr && dataHome[0] == '/')
        return std::string(dataHome) + "/tarnel";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share/tarnel";
}

std::string& folder()
{
    static std::string path = defaultFolder();
    return path;
}

} // namespace

const std::string& getDataFolder()
{
    return folder();
}

void setDataFolder(const std::string& _path)
{
    folder() = _path;
}

void createDataFolder()
{
    const std::string& path = folder();
    io::BasicFileSystem::createParentDirectories(path);
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        int error = errno;
        throw io::IOException("Failed to create directory {0} with errno {1} ({2})", path, error,
                              std::strerror(error));
    }
    // Needed even after EEXIST, because mkdir does not change the mode of a folder that already
    // exists.
    if (chmod(path.c_str(), 0700) != 0) {
        int error = errno;
        throw io::IOException("Failed to restrict {0} to its owner with errno {1} ({2})", path, error,
                              std::strerror(error));
    }
}

} // namespace pf
