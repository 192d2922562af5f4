#pragma once
#include "crosslane/Service.h"
#include "source/map/model/DLCAssetInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class DLCManagerBase : public Crosslane_Legacy::Service {
    KELVANE_SERVICE(DLCManagerBase, Crosslane_Legacy::Service)
};

// One catalogue of content packs, read from its pack list, and each pack's way
// from wanted to queued, installed (its archive on disk with the expected CRC)
// and mounted. The manager owns its pack records; game code asks for packs by id.
// No downloader exists yet, so queued packs wait in the queue.
class DLCManager : public DLCManagerBase {
    KELVANE_SERVICE(DLCManager, DLCManagerBase)

public:
    enum ePackState : int32_t {
        ePackState_None = 0,
        ePackState_Queued = 1,
        ePackState_Downloading = 2,
        ePackState_Downloaded = 3,
        ePackState_Installed = 4,
        ePackState_DownloadFailed = 5,
        ePackState_InstallFailed = 6,
    };

    // _packListName is read from "locale/EN/dlc/"; _archiveFolder ends with "/".
    DLCManager(std::string _packListName, std::string _archiveFolder, bool _autoMount);
    // Unmounts every pack it mounted.
    ~DLCManager() override;
    DLCManager(const DLCManager&) = delete;
    DLCManager& operator=(const DLCManager&) = delete;

    // Builds the pack table from the pack list; a missing or malformed list leaves it
    // empty (logged when malformed).
    void Initialise();
    // Reads a pack list into the table: each entry's archive name gets its registry
    // CRC and file name; a later entry of one file name replaces the earlier.
    void ReadPackList(const std::string& _listPath, const std::string& _suffix);
    // Once: packs whose archive is on disk with the expected CRC are installed; an
    // archive with another CRC is deleted and its pack fails its install.
    void VerifyArchives();

    // The first pack of the table with that id, or null; logged to the activity log.
    DLCAssetInfo* FindPackId(const std::string& _id) const;
    // The same lookup without the log line, for questions asked every frame.
    DLCAssetInfo* GetPack(const std::string& _id) const;
    // Enables the pack: mounts it when installed, else queues every enabled pack
    // that is missing. Returns the pack's state; 0 for an unknown id.
    int32_t EnablePack(const std::string& _id, int32_t _priority);
    // Disables the pack and unmounts it; its archive stays installed.
    void DisablePack(const std::string& _id);
    // The pack is on its way or present: queued, downloading, downloaded or installed.
    bool IsPackQueued(const std::string& _id) const;
    bool IsPackIdMounted(const std::string& _id) const;
    // Queues every enabled pack that is neither on its way nor installed.
    void QueueDownloads(int32_t _priority);
    void QueuePack(DLCAssetInfo& _pack, int32_t _priority);
    // Mounts every enabled installed pack that is not mounted.
    void MountEnabledPacks();
    // Every enabled installed pack is mounted.
    bool AreEnabledPacksMounted() const;
    // Each frame once verified: the manager that mounts by itself mounts its enabled packs.
    void update(float _frameTimeMs) override;
    // The queue, highest download priority first.
    const std::vector<DLCAssetInfo*>& GetQueued() const { return m_queued; }

private:
    void MovePack(DLCAssetInfo& _pack, int32_t _state);
    void Mount(DLCAssetInfo& _pack);
    void Unmount(DLCAssetInfo& _pack);

    std::string m_packListName;
    std::string m_archiveFolder;
    bool m_autoMount;
    bool m_verified = false;
    std::map<std::string, std::unique_ptr<DLCAssetInfo>> m_packTable;
    std::vector<DLCAssetInfo*> m_queued;
    std::set<std::string> m_mounted; // archive paths

public:
    // Every required (not optional) pack from a level at or below _level is on its way or present.
    bool ArePacksForLevelReady(int32_t _level) const;
};

} // namespace Kelvane::Fizzgrove
