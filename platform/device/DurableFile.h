#pragma once
#include <cstddef>
#include <string>

namespace Kelvane::Platform {

// Replaces the file at a real path whole, for files that must survive a crash:
// the bytes go to "<path>.tmp", are synced and renamed over the path, and the
// folder is synced, so the path always holds the old or the new file, never part
// of one. With _keepBackup the old file stays as "<path>.bak" (a failure to keep
// it is logged, not fatal). New files are the user's alone (mode 0600). The folder
// must exist. False, with the reason in _error and the old file and backup in
// place, when a step fails.
bool ReplaceFileDurably(const std::string& _path, const void* _data, std::size_t _length, bool _keepBackup,
                        std::string& _error);

} // namespace Kelvane::Platform
