#pragma once
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class LocalDataStore;

// The first start of a new game version: settings downloaded for the old version
// (the remote settings, the A/B tests and the test group, in the caches folder and
// their copies in documents) and the cached quest books go, so the new version
// starts from what it ships. Downloads waiting to be installed are the
// downloader's: it reads the flag.
class VersionCleanup {
public:
    // The files deleted, each with its scheme.
    static const std::vector<std::string>& GetFiles();

    // When the store's game version differs from _runningVersion: deletes the
    // files, raises the flag and stores the running version in the store (saved).
    // Returns the flag.
    static bool Run(LocalDataStore& _store, const std::string& _runningVersion);
    // This run is the first of its version on this device.
    static bool IsFirstStartOfNewVersion() { return s_firstStart; }

private:
    static inline bool s_firstStart = false;
};

} // namespace Kelvane::Fizzgrove
