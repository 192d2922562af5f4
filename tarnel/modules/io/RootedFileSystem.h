#pragma once
#include <string>

namespace io {

// The absolute path of a path given relative to the root, or already absolute
// inside it. Throws io::IOException for an empty root (with _unsupported as the
// message) and for a path that leaves the root.
std::string rootedAbsolutePath(const std::string& _root, const std::string& _path, const char* _unsupported);

} // namespace io
