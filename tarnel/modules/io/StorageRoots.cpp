/*
 * Holds the storage roots in one function-local object that all setters and getters share, and
 * checks paths against them. appDataStreamPath() runs checkStaysInsideRoot() on the raw text first
 * and joins it to the root afterwards.
 */
#include "tarnel/modules/io/StorageRoots.h"

#include "platform/device/Device.h"
#include "tarnel/modules/io/IOException.h"
#include "tarnel/modules/io/Path.h"

namespace io {

namespace {

struct Roots {
    std::string bundle = ".";
    // The host sets the same folder at its start; anything saved before that lands there too,
    // not in whatever folder the process was started from.
    std::string appData = Kelvane::Platform::GetDocumentsFolder();
    std::string cache;
};

Roots& roots()
{
    // Built on first use, so the documents folder is asked for then and not during static
    // initialisation.
    static Roots instance;
    return instance;
}

} // namespace

void setBundlePath(const std::string& _path)
{
    roots().bundle = _path;
}

void setAppDataPath(const std::string& _path)
{
    roots().appData = _path;
}

void setCachePath(const std::string& _path)
{
    roots().cache = _path;
}

const std::string& getBundlePath()
{
    return roots().bundle;
}

const std::string& getAppDataPath()
{
    return roots().appData;
}

std::string getAppDataPathCopy()
{
    return roots().appData;
}

const std::string& getCachePath()
{
    Roots& all = roots();
    // The default is stored, so changing the app-data root later does not move it; setting an
    // empty cache path makes the next call work it out anew.
    if (all.cache.empty())
        all.cache = Path(all.appData, "Tarnel-Cache/").full();
    return all.cache;
}

std::string appDataStreamPath(const std::string& _path)
{
    std::string rest = !_path.empty() && _path[0] == '/' ? _path.substr(1) : _path;
    // Must come before the join: Path resolves ".." segments, after which a climb out of the root
    // no longer shows.
    checkStaysInsideRoot(rest, getAppDataPath());
    return Path(getAppDataPath(), rest).full();
}

void checkStaysInsideRoot(const std::string& _relative, const std::string& _root)
{
    int depth = 0;
    std::size_t start = 0;
    // The "<=" lets the last segment be examined even when no separator follows it.
    while (start <= _relative.size()) {
        std::size_t end = _relative.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = _relative.size();
        std::string_view segment(_relative.data() + start, end - start);
        // Depth may return to zero but not drop below it: "a/../b" counts 1, 0, 1 and passes,
        // "a/../../b" counts 1, 0, -1 and throws.
        if (segment == "..") {
            if (--depth < 0)
                throw IOException("Path {0} leaves its storage root {1}", _relative, _root);
        } else if (!segment.empty() && segment != ".") {
            ++depth;
        }
        start = end + 1;
    }
}

} // namespace io
