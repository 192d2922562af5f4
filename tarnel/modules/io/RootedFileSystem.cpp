#include "tarnel/modules/io/RootedFileSystem.h"

#include "tarnel/modules/io/IOException.h"
#include "tarnel/modules/io/Path.h"
#include "tarnel/modules/io/StorageRoots.h"

namespace io {

std::string rootedAbsolutePath(const std::string& _root, const std::string& _path, const char* _unsupported)
{
    if (_root.empty())
        throw IOException(_unsupported);
    std::string path = Path(_path).full();
    // Inside means below the root folder itself, not beside it with a longer name.
    bool inside = path.compare(0, _root.size(), _root) == 0 &&
                  (_root.back() == '/' || path.size() == _root.size() || path[_root.size()] == '/');
    if (inside) {
        checkStaysInsideRoot(path.substr(_root.size()), _root);
        return path;
    }
    checkStaysInsideRoot(path, _root);
    return Path(_root, path).full();
}

} // namespace io
