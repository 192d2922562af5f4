/*
 * Compares the version kept in the local store with the running one and, when they differ, deletes
 * a fixed list of files before storing the new version.
 */
#include "source/application/VersionCleanup.h"

#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "source/state/LocalDataStore.h"

namespace Kelvane::Fizzgrove {

const std::vector<std::string>& VersionCleanup::GetFiles()
{
    static const std::vector<std::string> s_files = {
        "cache://remotesettings.dat", "cache://abtest.dat",        "cache://remotesettingsid.dat",
        "ram://remotesettings.dat",   "ram://abtest.dat",          "ram://remotesettingsid.dat",
        "cache://questbookdlc.enc",   "cache://questbookdlc_daily.enc",
    };
    return s_files;
}

bool VersionCleanup::Run(LocalDataStore& _store, const std::string& _runningVersion)
{
    // Any difference counts, an older version too: going from 1.2 back to 1.1 also cleans up.
    s_firstStart = _store.GetGameVersion() != _runningVersion;
    if (!s_firstStart)
        return false;
    Engine::LogInfo(("First start of version " + _runningVersion + " (was \"" + _store.GetGameVersion()
                     + "\"): deleting the old version's downloaded settings")
                        .c_str());
    for (const std::string& path : GetFiles()) {
        // A file that is absent is no error.
        if (Engine::FileUtils::FileExists(path) && !Engine::FileUtils::DeleteFile(path))
            Engine::LogError(("cannot delete " + path + " for the new version").c_str());
    }
    // Stored only after the deletions, so a start cut short before the save runs the cleanup
    // again.
    _store.SetGameVersion(_runningVersion);
    _store.Save();
    return true;
}

} // namespace Kelvane::Fizzgrove
