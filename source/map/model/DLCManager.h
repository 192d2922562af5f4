#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"
#include "source/map/model/DLCAssetInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Crosslane_Legacy {
class ConnectivityService;
}

namespace Kelvane::Fizzgrove {

class ArchiveManager;
class DownloadInfo;
class GameDownloader;

class DLCManagerBase : public Crosslane_Legacy::Service {
    KELVANE_SERVICE(DLCManagerBase, Crosslane_Legacy::Service)

public:
    // While paused the manager's update does nothing.
    bool m_paused = true;
};

// One catalogue of content packs, read from its pack list, and each pack's way
// from wanted to queued, downloading, downloaded, installed (its archive on disk
// with the expected CRC) and mounted. The manager owns its pack records and keeps
// each pack in the one state list its m_state names; game code asks for packs by
// id. The downloader's and archive manager's signals arrive synchronously on the
// main thread.
class DLCManager : public DLCManagerBase, public Crosslane_Legacy::SignalListener {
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
    using PackTable = std::map<std::string, std::unique_ptr<DLCAssetInfo>>;
    using VariantMap = std::map<std::string, std::vector<std::unique_ptr<DLCAssetInfo>>>;

    // Failed packs are queued again this often, in seconds.
    static constexpr uint32_t kRetryInterval = 10;

    // _packListName is read from "locale/EN/dlc/"; _archiveFolder ends with "/".
    // The services are not owned.
    DLCManager(GameDownloader* _downloader, Crosslane_Legacy::ConnectivityService* _connectivity,
               ArchiveManager* _archiveManager, std::string _packListName, std::string _archiveFolder,
               bool _autoMount);
    // Unmounts every pack of the table.
    ~DLCManager() override;
    DLCManager(const DLCManager&) = delete;
    DLCManager& operator=(const DLCManager&) = delete;

    // Listens to the downloader and the archive manager, builds the pack table
    // from the pack list (a missing or malformed list leaves it empty, logged when
    // malformed) and deletes archives of the folder no pack names.
    void Initialise();
    // Reads a pack list: packs without a scale go into the table by file name (a
    // later entry replaces the earlier), scaled ones into the variant map by id.
    virtual void ReadPackList(const std::string& _listPath, const std::string& _suffix, PackTable& _table,
                              VariantMap& _variants, const std::string& _archiveFolder);
    // The variant of one id a device of the scale takes: the exact scale when
    // present, else the nearest on the way there, walking in list order.
    static const DLCAssetInfo* ChooseVariant(const std::vector<std::unique_ptr<DLCAssetInfo>>& _variants,
                                             uint8_t _deviceScale);
    // Deletes the folder's files that are no pack's archive (with their download)
    // and empty archives.
    void CleanArchiveFolder(const std::string& _archiveFolder);
    // Once: packs whose archive is on disk with the expected CRC are installed; an
    // archive with another CRC is deleted and its pack fails its install; a pack
    // whose archive waits as a pending install is downloaded.
    void VerifyArchives();
    // Each frame once verified and not paused: failed packs are queued again every
    // kRetryInterval seconds, queued ones handed to the downloader, and the manager
    // that mounts by itself mounts its enabled packs.
    void update(float _frameTimeMs) override;

    // The first pack of the table with that id, or null; logged to the activity log.
    DLCAssetInfo* FindPackId(const std::string& _id) const;
    // The same lookup without the log line, for questions asked every frame.
    DLCAssetInfo* GetPack(const std::string& _id) const;
    // The pack whose archive file has the name, or null.
    DLCAssetInfo* FindPackByFileName(const std::string& _fileName) const;
    const PackTable& GetPackTable() const { return m_packTable; }

    // Enables the pack: mounts it when installed, else queues every enabled pack
    // that is missing. Returns the pack's state; 0 for an unknown id (logged).
    int32_t EnablePack(const std::string& _id, int32_t _priority);
    // Disables the pack and unmounts it; its archive stays installed.
    void DisablePack(const std::string& _id);
    // The pack is on its way or present: queued, downloading, downloaded or installed.
    bool IsPackQueued(const std::string& _id) const;
    bool IsPackInstalled(const DLCAssetInfo& _pack) const;
    bool IsPackIdInstalled(const std::string& _id) const;
    bool IsPackMounted(const DLCAssetInfo& _pack) const;
    bool IsPackIdMounted(const std::string& _id) const;
    // Queues every enabled pack that is neither on its way nor installed.
    void QueueDownloads(int32_t _priority);
    // Sets the pack's download priority (at the downloader too), takes a failed
    // pack out of its failure, and queues it unless on its way or installed.
    void QueuePack(DLCAssetInfo& _pack, int32_t _priority);
    // QueuePack for each, once verified.
    void QueueList(const std::vector<DLCAssetInfo*>& _packs, int32_t _priority);
    void SetAllDownloadPriorities(int32_t _priority);
    // Hands every queued pack to the downloader while connected.
    void StartQueuedDownloads();
    bool InstallPack(const DLCAssetInfo& _pack);
    // Mounts, in group 0, every enabled installed pack that is not mounted.
    void MountEnabledPacks();
    // Every enabled installed pack is mounted.
    bool AreEnabledPacksMounted() const;
    // Every enabled pack is on its way or installed.
    bool AreEnabledPacksReady() const;
    // Queues the enabled packs still missing, at priority 0.
    void QueuePendingPacks() { QueueDownloads(0); }
    // Every required pack from the level or below is mounted.
    bool ArePacksForLevelMounted(int32_t _level) const;
    // Every required (not optional) pack from a level at or below _level is on its way or present.
    bool ArePacksForLevelReady(int32_t _level) const;
    // Both this manager and the downloader stop (or go on) starting work.
    void Pause();
    void Resume();

    Crosslane_Legacy::ConnectivityService* GetConnectivity() const { return m_connectivity; }

    // The packs of one state list, in list order (the queue highest priority first).
    const std::vector<DLCAssetInfo*>& GetList(int32_t _state) const;
    const std::vector<DLCAssetInfo*>& GetQueued() const { return GetList(ePackState_Queued); }

    // The pack whose download or install outcome was just applied.
    Crosslane_Legacy::Signal1<DLCAssetInfo&> m_onPackStateChanged;

protected:
    // Builds one record of the manager's kind from a checked pack-list entry.
    virtual std::unique_ptr<DLCAssetInfo> MakePack() const;
    virtual const char* GetKind() const { return "dlc"; }

    std::vector<DLCAssetInfo*>& List(int32_t _state) { return m_lists[_state - 1]; }
    // The only way packs change lists: out of _from (0 none), into _to (0 none),
    // the target list kept sorted by download priority, highest first.
    void MovePack(DLCAssetInfo& _pack, int32_t _from, int32_t _to);
    bool InList(const DLCAssetInfo& _pack, int32_t _state) const;
    void SortQueue();

    GameDownloader* m_downloader;
    Crosslane_Legacy::ConnectivityService* m_connectivity;
    ArchiveManager* m_archiveManager;
    bool m_verified = false;
    bool m_autoMount;
    PackTable m_packTable;

private:
    void OnDownloadEnded(bool _success, const DownloadInfo& _request);
    void OnInstallEnded(bool _success, const DownloadInfo& _request);
    void OnShippedArchiveCopied(DLCAssetInfo& _pack);
    void OnMountRefused(DLCAssetInfo& _pack);

    std::vector<DLCAssetInfo*> m_lists[6]; // states 1 to 6
    std::string m_packListName;
    std::string m_archiveFolder;
    uint32_t m_nextRetryTime = 0;
};

} // namespace Kelvane::Fizzgrove
