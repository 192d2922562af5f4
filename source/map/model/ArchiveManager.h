#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"
#include "source/map/model/DLCAssetInfo.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class DLCManager;

// Decides which content-pack archives are mounted with the engine, so their files
// open by plain paths. Packs sit in two capped mount groups: group 0 holds the
// enabled packs (cap 999), group 1 the window of map-area packs around the player
// (cap 5); one further archive may be mounted outside them. At start-up it copies
// the archives shipped in the bundle into the archive folders. It owns none of the
// pack records it lists; everything runs on the main thread.
class ArchiveManager : public Crosslane_Legacy::Service {
    KELVANE_SERVICE(ArchiveManager, Crosslane_Legacy::Service)

public:
    // Room a shipped archive needs beyond its own size before it is copied.
    static constexpr uint64_t kShippedCopyReserve = 10485760;

    enum eShippedCopyState : int32_t {
        eShippedCopy_NotRun = 0,
        eShippedCopy_OutOfSpace = 1,
        eShippedCopy_Done = 2,
    };

    ArchiveManager();
    // Unmounts every group and the extra archive.
    ~ArchiveManager() override;
    ArchiveManager(const ArchiveManager&) = delete;
    ArchiveManager& operator=(const ArchiveManager&) = delete;

    // The cap of group 0 or 1; 0 for any other number.
    uint32_t GetGroupLimit(int32_t _group) const;
    // True when the pack is mounted (in any group) afterwards. False when the group
    // is full or unknown, or the engine refuses the archive (then m_onMountRefused).
    bool Mount(DLCAssetInfo& _pack, int32_t _group);
    bool IsMounted(const DLCAssetInfo& _pack) const;
    // Mounts each in order; packs that do not fit stay unmounted. False for an
    // unknown group.
    bool MountList(const std::vector<DLCAssetInfo*>& _packs, int32_t _group);
    // The group holds exactly the listed packs as far as its cap allows: those
    // leaving are unmounted first, so the new ones fit.
    bool SetGroupPacks(const std::vector<DLCAssetInfo*>& _packs, int32_t _group);
    // False, doing nothing, for an unknown group.
    bool UnmountList(const std::vector<DLCAssetInfo*>& _packs, int32_t _group);
    // Unmounts the pack from the first group holding it; a pack in none is ignored.
    void Unmount(DLCAssetInfo& _pack);
    void UnmountGroup(int32_t _group);
    // The packs of the group, in mount order; empty for an unknown group.
    const std::vector<DLCAssetInfo*>& GetGroupPacks(int32_t _group) const;

    // One archive outside the groups: mounting a second, different path fails.
    bool MountSingle(const std::string& _path);
    bool IsSingleMounted(const std::string& _path) const;
    bool UnmountSingle(const std::string& _path);

    // Keeps both managers and copies the shipped archives, unless every one is
    // already in place.
    void AttachManagers(DLCManager* _dlcManager, DLCManager* _mapDlcManager);
    // The shipped-archive copy again, after space ran out.
    void RetryShippedCopy();
    int32_t GetShippedCopyState() const { return m_shippedCopyState; }

    // The path of each archive mounted into a group.
    Crosslane_Legacy::Signal1<const std::string&> m_onArchiveMounted;
    // The copy state after each bundle folder scanned.
    Crosslane_Legacy::Signal1<int32_t> m_onShippedCopyState;
    // A pack whose shipped archive was just copied into its archive folder.
    Crosslane_Legacy::Signal1<DLCAssetInfo&> m_onShippedArchiveCopied;
    // A pack whose archive the engine would not mount (corrupt or cut short).
    Crosslane_Legacy::Signal1<DLCAssetInfo&> m_onMountRefused;

private:
    void CopyShippedFolder(const std::string& _bundleFolder, DLCManager* _owner, bool& _allCopied);

    DLCManager* m_mapDlcManager = nullptr;
    DLCManager* m_dlcManager = nullptr;
    std::map<int32_t, std::vector<DLCAssetInfo*>> m_groups;
    uint32_t m_groupLimits[2] = {999, 5};
    std::string m_singleArchivePath;
    int32_t m_shippedCopyState = eShippedCopy_NotRun;
};

} // namespace Kelvane::Fizzgrove
