#pragma once
#include <string>

namespace io {

// The three process-wide storage roots, set once by the host at start before other
// threads use the io module, and only read afterwards.
void setBundlePath(const std::string& _path);
void setAppDataPath(const std::string& _path);
void setCachePath(const std::string& _path);

// The application bundle's resource folder; "." until set.
const std::string& getBundlePath();
// The platform's documents folder until set.
const std::string& getAppDataPath();
std::string getAppDataPathCopy();
// Defaults on first use to "Tarnel-Cache/" below the app-data root of that moment.
const std::string& getCachePath();

// Where the app-data streams open a path: one leading "/" dropped, joined below the
// app-data root. Throws io::IOException when ".." would climb out of the root.
std::string appDataStreamPath(const std::string& _path);

// Throws io::IOException when the "/"-separated relative path climbs above its
// start through ".." segments.
void checkStaysInsideRoot(const std::string& _relative, const std::string& _root);

} // namespace io
