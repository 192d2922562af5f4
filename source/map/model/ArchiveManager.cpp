/*
 * Keeps the engine's mounted archives in step with two capped lists of pack records, plus one
 * extra path held apart from them. A pack enters a list only after the engine has accepted its
 * archive, and leaves it together with the engine's removal, so the lists mirror what is mounted.
 * Group changes pass through Mount and Unmount, one pack at a time. Attaching the pack managers
 * also copies bundled archives to the paths their packs expect, which mounts nothing by itself.
 */
#include "source/map/model/ArchiveManager.h"

#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Quarn/ArchiveManager.h"
#include "source/map/model/ArchiveRegistry.h"
#include "source/map/model/ContentEnvironment.h"
#include "source/map/model/DLCManager.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// The bundle folders of shipped archives: the map's first, then the general packs'.
constexpr const char* kShippedMapFolder = "locale/EN/dlc/archives/map/shipping/";
constexpr const char* kShippedFolder = "locale/EN/dlc/archives/";

// Returned by reference for an unknown group, so it has to outlive the call.
const std::vector<DLCAssetInfo*> kNoGroupPacks;

} // namespace

ArchiveManager::ArchiveManager()
{
    // Indexing creates the two empty groups. Other methods look groups up with find, so no further
    // group can appear by accident.
    m_groups[0];
    m_groups[1];
}

ArchiveManager::~ArchiveManager()
{
    for (auto& [group, packs] : m_groups)
        UnmountGroup(group);
    if (!m_singleArchivePath.empty())
        UnmountSingle(m_singleArchivePath);
}

uint32_t ArchiveManager::GetGroupLimit(int32_t _group) const
{
    return _group == 0 || _group == 1 ? m_groupLimits[_group] : 0;
}

bool ArchiveManager::Mount(DLCAssetInfo& _pack, int32_t _group)
{
    // Checked before the group, so a pack mounted in one group answers true for another and stays
    // where it is.
    if (IsMounted(_pack))
        return true;
    const auto group = m_groups.find(_group);
    if (group == m_groups.end() || group->second.size() >= GetGroupLimit(_group))
        return false;
    // Zero means the engine took the archive. On refusal the pack stays out of the group, so a
    // later call tries it again.
    if (Engine::Quarn::ArchiveManager::AddArchive(_pack.m_path.c_str()) != 0) {
        m_onMountRefused.Emit(_pack);
        return false;
    }
    group->second.push_back(&_pack);
    m_onArchiveMounted.Emit(_pack.m_path);
    return true;
}

bool ArchiveManager::IsMounted(const DLCAssetInfo& _pack) const
{
    // Compares record addresses, not paths: the record must stay at its address while it is
    // listed.
    return std::any_of(m_groups.begin(), m_groups.end(), [&_pack](const auto& _group) {
        return std::find(_group.second.begin(), _group.second.end(), &_pack) != _group.second.end();
    });
}

bool ArchiveManager::MountList(const std::vector<DLCAssetInfo*>& _packs, int32_t _group)
{
    if (m_groups.find(_group) == m_groups.end())
        return false;
    for (DLCAssetInfo* pack : _packs)
        Mount(*pack, _group);
    return true;
}

bool ArchiveManager::SetGroupPacks(const std::vector<DLCAssetInfo*>& _packs, int32_t _group)
{
    const auto group = m_groups.find(_group);
    if (group == m_groups.end())
        return true;
    std::vector<DLCAssetInfo*> entering;
    for (DLCAssetInfo* pack : _packs) {
        if (!IsMounted(*pack))
            entering.push_back(pack);
    }
    // Collected in a list of its own because Unmount erases from the group's vector, which can't
    // be changed while it is being walked.
    std::vector<DLCAssetInfo*> leaving;
    for (DLCAssetInfo* mounted : group->second) {
        const bool listed = std::any_of(_packs.begin(), _packs.end(),
                                        [mounted](const DLCAssetInfo* _pack) { return _pack->m_path == mounted->m_path; });
        if (!listed)
            leaving.push_back(mounted);
    }
    // Leaving packs go first to free their places. With group 1 full of A to E and a new list B to
    // F, A is unmounted and F then fits as the fifth; the other way round the cap of 5 would turn
    // F away. B to E stay mounted throughout.
    UnmountList(leaving, _group);
    MountList(entering, _group);
    return true;
}

bool ArchiveManager::UnmountList(const std::vector<DLCAssetInfo*>& _packs, int32_t _group)
{
    const auto group = m_groups.find(_group);
    // The group's own vector is refused as the list, since each Unmount would shrink it under the
    // loop. UnmountGroup works on a copy for the same reason.
    if (group == m_groups.end() || &_packs == &group->second)
        return false;
    // The group number only guards the call: Unmount searches all groups, so a listed pack is
    // removed from whichever one holds it.
    for (DLCAssetInfo* pack : _packs)
        Unmount(*pack);
    return true;
}

void ArchiveManager::Unmount(DLCAssetInfo& _pack)
{
    for (auto& [group, packs] : m_groups) {
        if (std::find(packs.begin(), packs.end(), &_pack) == packs.end())
            continue;
        Engine::Quarn::ArchiveManager::RemoveArchive(_pack.m_path.c_str());
        std::erase(packs, &_pack);
        return;
    }
}

void ArchiveManager::UnmountGroup(int32_t _group)
{
    const auto group = m_groups.find(_group);
    if (group == m_groups.end())
        return;
    const std::vector<DLCAssetInfo*> packs = group->second;
    for (DLCAssetInfo* pack : packs)
        Unmount(*pack);
    group->second.clear();
}

const std::vector<DLCAssetInfo*>& ArchiveManager::GetGroupPacks(int32_t _group) const
{
    const auto group = m_groups.find(_group);
    return group == m_groups.end() ? kNoGroupPacks : group->second;
}

bool ArchiveManager::MountSingle(const std::string& _path)
{
    // While the place is taken, the same path answers true without a second mount and a different
    // path fails until UnmountSingle frees it.
    if (!m_singleArchivePath.empty())
        return m_singleArchivePath == _path;
    if (Engine::Quarn::ArchiveManager::AddArchive(_path.c_str()) != 0)
        return false;
    m_singleArchivePath = _path;
    return true;
}

bool ArchiveManager::IsSingleMounted(const std::string& _path) const
{
    return !m_singleArchivePath.empty() && m_singleArchivePath == _path;
}

bool ArchiveManager::UnmountSingle(const std::string& _path)
{
    // The destructor passes the member itself as the path, so the argument must not be read once
    // the member is cleared below.
    if (m_singleArchivePath.empty() || m_singleArchivePath != _path)
        return false;
    Engine::Quarn::ArchiveManager::RemoveArchive(m_singleArchivePath.c_str());
    m_singleArchivePath.clear();
    return true;
}

void ArchiveManager::AttachManagers(DLCManager* _dlcManager, DLCManager* _mapDlcManager)
{
    m_dlcManager = _dlcManager;
    m_mapDlcManager = _mapDlcManager;
    if (m_shippedCopyState == eShippedCopy_Done)
        return;
    // One flag runs through both scans: if space runs out in the map folder, the second scan can't
    // report the copy as done. The map folder goes first and so gets the free space first.
    bool allCopied = true;
    CopyShippedFolder(kShippedMapFolder, m_mapDlcManager, allCopied);
    CopyShippedFolder(kShippedFolder, m_dlcManager, allCopied);
}

void ArchiveManager::RetryShippedCopy()
{
    AttachManagers(m_dlcManager, m_mapDlcManager);
}

void ArchiveManager::CopyShippedFolder(const std::string& _bundleFolder, DLCManager* _owner, bool& _allCopied)
{
    const std::string folder = "rom://" + _bundleFolder;
    void* directory = Engine::Platform::File::OpenDirectory(folder.c_str());
    // A folder that can't be opened leaves the copy state as it was and emits nothing.
    if (directory == nullptr)
        return;
    while (const char* entry = Engine::Platform::File::ReadDirectoryEntry(directory)) {
        DLCAssetInfo* pack = _owner != nullptr ? _owner->FindPackByFileName(entry) : nullptr;
        // Entries that belong to no pack of this manager are skipped, and so are archives already
        // in place, so a retry copies only what is still absent.
        if (pack == nullptr || Engine::FileUtils::FileExists(pack->m_path))
            continue;
        // A pack of 20971520 bytes needs 31457280 with the reserve, and the free space must exceed
        // that, not just equal it.
        const uint64_t needed = uint64_t(ArchiveRegistry::GetInstance().GetSize(pack->m_name)) + kShippedCopyReserve;
        if (needed >= GetCacheFreeSpace()) {
            _allCopied = false;
            // The first archive that doesn't fit ends the scan of this folder, even if a smaller
            // one after it would fit.
            break;
        }
        Engine::FileUtils::CreateDirectories(pack->m_path);
        if (Engine::FileUtils::CopyFile(folder + entry, pack->m_path))
            m_onShippedArchiveCopied.Emit(*pack);
        else
            Engine::LogError(("content packs: the shipped archive " + _bundleFolder + entry + " could not be copied to "
                              + pack->m_path)
                                 .c_str());
    }
    m_shippedCopyState = _allCopied ? eShippedCopy_Done : eShippedCopy_OutOfSpace;
    m_onShippedCopyState.Emit(m_shippedCopyState);
    Engine::Platform::File::CloseDirectory(directory);
}

} // namespace Kelvane::Fizzgrove
