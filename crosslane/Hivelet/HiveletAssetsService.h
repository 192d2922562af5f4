#pragma once
#include "crosslane/AssetsService.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The assets service over the cloud client's assets. It keeps the game's
// registrations: each downloadable asset name (compared in lower case; "lvl*"
// stands for every name starting with "lvl") belongs to a folder, a group the
// game requests together, and has the local path where the game reads it.
class HiveletAssetsService : public AssetsService {
    KELVANE_SERVICE(HiveletAssetsService, AssetsService)

public:
    struct Registration {
        std::string folder;
        std::string localPath;
    };

    // The largest file a packed (".cmp") asset may unpack to.
    static constexpr uint64_t kMaxUnpackedSize = uint64_t(256) << 20;

    // Registers the name once (a second registration is a programming error and
    // stops the program). False, with a logged error, for a local path outside
    // the Documents and Caches folders.
    bool RegisterAsset(const std::string& _folder, const std::string& _name, const std::string& _localPath);
    // The registration of exactly that name, else the first wildcard in key order
    // that matches it; null for none.
    const Registration* FindAsset(const std::string& _name) const;
    // An exact registration must be of the folder; without one, any matching
    // wildcard will do, whatever its folder.
    bool IsAssetInFolder(const std::string& _folder, const std::string& _name) const;
    // Deletes the existing local files of the folder's registrations (folder
    // compared exactly); the number deleted.
    int32_t DeleteFolderAssets(const std::string& _folder);
    // Copies each registered name's download (_downloadFolder + name, in the
    // caller's case) to its local path, and unpacks a local path ending in ".cmp"
    // beside itself without that extension; appends (download, local path) to
    // _files for each installed name and returns their number. Unregistered names
    // and failed copies are skipped; a packed file that does not unpack within
    // kMaxUnpackedSize is logged, removed and skipped, leaving an earlier unpacked
    // file as it was.
    int32_t InstallAssets(const std::string& _downloadFolder, const std::vector<std::string>& _names, Files& _files);

    virtual bool FileExists(const std::string& _path) = 0;
    virtual std::string GetDownloadFolder() = 0;
    virtual void Destroy() = 0;
    virtual void Initialise() = 0;
    virtual void StartLoad(const std::vector<std::string>& _names, const std::string& _folder, bool _install) = 0;
    virtual void LoadMetadata(const std::vector<std::string>& _names) = 0;
    virtual void LoadMetadata() = 0;
    virtual std::string GetLocalPath(const std::string& _name) = 0;
    virtual std::string GetChecksum(const std::string& _name) = 0;

private:
    std::map<std::string, Registration> m_assetsToFolder;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
