/*
 * Takes content packs from a pack list to mounted archives. Initialise builds the table that owns
 * the packs, and VerifyArchives sorts out what is already on disk. From then on update queues
 * missing packs at intervals, hands the queue to the downloader and, if the manager mounts by
 * itself, mounts enabled packs that are installed. Signals from the downloader and the archive
 * manager move packs on in between. The state lists hold plain pointers into the table, and
 * MovePack keeps list and m_state in step. update does nothing until VerifyArchives has run and
 * Resume has lifted the initial pause.
 */
#include "source/map/model/DLCManager.h"

#include "crosslane/ConnectivityService.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/map/model/ArchiveManager.h"
#include "source/map/model/ArchiveRegistry.h"
#include "source/map/model/ContentEnvironment.h"
#include "source/map/model/GameDownloader.h"
#include "source/state/PlayerActivityLog.h"

#include <json/value.h>

#include <algorithm>
#include <cstdlib>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kPackListFolder = "locale/EN/dlc/";
constexpr int32_t kEnabledGroup = 0;

const std::vector<DLCAssetInfo*> kEmptyStateList;

// Stable: packs of one priority keep the order they came in.
void SortByPriority(std::vector<DLCAssetInfo*>& _packs)
{
    std::stable_sort(_packs.begin(), _packs.end(),
                     [](const auto* _a, const auto* _b) { return _a->m_downloadPriority > _b->m_downloadPriority; });
}

} // namespace

void DLCAssetInfo::ReadJson(const Json::Value& _pack)
{
    if (_pack["id"].isString())
        m_id = _pack["id"].asString();
    if (_pack["level"].isInt())
        m_level = _pack["level"].asInt();
    if (_pack["optional"].isBool())
        m_optional = _pack["optional"].asBool();
    if (_pack["enabled"].isBool())
        m_enabled = _pack["enabled"].asBool();
    if (_pack["priority"].isInt())
        m_priority = _pack["priority"].asInt();
    // The cast keeps the low eight bits: 2 stays 2, but 256 would become 0, which ReadPackList
    // takes as a pack for any scale.
    if (_pack["scale"].isInt())
        m_scale = uint8_t(_pack["scale"].asInt());
}

DLCManager::DLCManager(GameDownloader* _downloader, Crosslane_Legacy::ConnectivityService* _connectivity,
                       ArchiveManager* _archiveManager, std::string _packListName, std::string _archiveFolder,
                       bool _autoMount)
    : m_downloader(_downloader)
    , m_connectivity(_connectivity)
    , m_archiveManager(_archiveManager)
    , m_autoMount(_autoMount)
    , m_packListName(std::move(_packListName))
    , m_archiveFolder(std::move(_archiveFolder))
{
}

DLCManager::~DLCManager()
{
    if (m_archiveManager != nullptr) {
        // Done before the members are destroyed, because Unmount takes the records that
        // m_packTable owns. Packs that are not mounted are passed too.
        for (auto& [key, pack] : m_packTable)
            m_archiveManager->Unmount(*pack);
    }
}

void DLCManager::Initialise()
{
    if (m_downloader != nullptr) {
        m_downloader->m_onDownloadEnded.Connect({this, &DLCManager::OnDownloadEnded});
        m_downloader->m_onInstallEnded.Connect({this, &DLCManager::OnInstallEnded});
    }
    const uint8_t deviceScale = Engine::AssetManager::GetAssetScale();
    m_packTable.clear();
    for (std::vector<DLCAssetInfo*>& list : m_lists)
        list.clear();
    VariantMap variants;
    ReadPackList(kPackListFolder + m_packListName, ".dat", m_packTable, variants, m_archiveFolder);
    for (auto& [id, list] : variants) {
        // Only the chosen variant moves into the table, under its id; the others are destroyed
        // with the local map when this method returns. Moving the unique_ptr leaves the record at
        // its address, so chosen stays valid.
        const DLCAssetInfo* chosen = ChooseVariant(list, deviceScale);
        for (auto& variant : list) {
            if (variant.get() == chosen)
                m_packTable[id] = std::move(variant);
        }
    }
    // Must follow the filling of the table: files without a pack there are deleted, so an empty
    // table would cost the folder all its archives.
    CleanArchiveFolder(m_archiveFolder);
    if (m_archiveManager != nullptr) {
        m_archiveManager->m_onShippedArchiveCopied.Connect({this, &DLCManager::OnShippedArchiveCopied});
        m_archiveManager->m_onMountRefused.Connect({this, &DLCManager::OnMountRefused});
    }
}

std::unique_ptr<DLCAssetInfo> DLCManager::MakePack() const
{
    return std::make_unique<DLCAssetInfo>();
}

void DLCManager::ReadPackList(const std::string& _listPath, const std::string& _suffix, PackTable& _table,
                              VariantMap& _variants, const std::string& _archiveFolder)
{
    if (!Engine::FileUtils::FileExists(_listPath))
        return;
    Json::Value list;
    if (!Engine::FileUtils::LoadJsonFile(_listPath, list) || !list.isObject() || !list["dlc"].isArray()) {
        Engine::LogError(("content packs: " + _listPath + " is not a pack list (a JSON object with a \"dlc\" array)")
                             .c_str());
        return;
    }
    for (const Json::Value& entry : list["dlc"]) {
        if (!entry.isObject() || !entry["name"].isString() || !entry["id"].isString()) {
            Engine::LogError(("content packs: " + _listPath + " has an entry without a \"name\" and \"id\" text; skipped")
                                 .c_str());
            continue;
        }
        // The name becomes a file name in the archive folder, which the clean-up
        // deletes from: never a path.
        if (!IsPlainFileName(entry["name"].asString())) {
            Engine::LogError(("content packs: " + _listPath + " names an archive that is not a plain file name: \""
                              + entry["name"].asString() + "\"; skipped")
                                 .c_str());
            continue;
        }
        std::unique_ptr<DLCAssetInfo> pack = MakePack();
        pack->m_name = entry["name"].asString();
        const std::string& crcText = ArchiveRegistry::GetInstance().GetCrcText(pack->m_name);
        // The CRC text serves twice: parsed as base 16 for the check, and kept as text in the file
        // name. With the name "area", the text "1F" and the suffix ".dat", m_crc is 31 and the
        // file is "area_1F.dat". A name the registry lacks gives CRC 0 and "area_.dat".
        pack->m_crc = uint32_t(std::strtoul(crcText.c_str(), nullptr, 16));
        // Because the CRC is part of the name, an archive with other content has another name, and
        // CleanArchiveFolder removes it once no pack names it.
        pack->m_fileName = pack->m_name + "_" + crcText + _suffix;
        pack->m_path = _archiveFolder + pack->m_fileName;
        pack->ReadJson(entry);
        pack->m_kind = GetKind();
        if (pack->m_scale == 0) {
            const std::string key = pack->m_fileName;
            _table[key] = std::move(pack);
        } else {
            const std::string id = pack->m_id;
            _variants[id].push_back(std::move(pack));
        }
    }
}

const DLCAssetInfo* DLCManager::ChooseVariant(const std::vector<std::unique_ptr<DLCAssetInfo>>& _variants,
                                              uint8_t _deviceScale)
{
    const DLCAssetInfo* choice = nullptr;
    for (const auto& variant : _variants) {
        const uint8_t s = variant->m_scale;
        // Starts from the first variant and moves only towards the device scale, from above or
        // below, without crossing it. For device scale 2, the list 4, 1, 3 starts at 4, passes
        // over 1 and ends at 3; the list 1, 4 stays at 1. An exact match is taken from either side
        // and then kept.
        if (choice == nullptr || (_deviceScale <= s && s < choice->m_scale)
            || (choice->m_scale < s && s <= _deviceScale))
            choice = variant.get();
    }
    return choice;
}

void DLCManager::CleanArchiveFolder(const std::string& _archiveFolder)
{
    void* directory = Engine::Platform::File::OpenDirectory(_archiveFolder.c_str());
    if (directory == nullptr)
        return;
    // The names are collected before anything is deleted, so the folder does not change while it
    // is being read.
    std::vector<std::string> names;
    while (const char* entry = Engine::Platform::File::ReadDirectoryEntry(directory))
        names.emplace_back(entry);
    Engine::Platform::File::CloseDirectory(directory);
    for (const std::string& name : names) {
        const std::string path = _archiveFolder + name;
        if (FindPackByFileName(name) == nullptr) {
            Engine::FileUtils::DeleteFile(path);
            // The name also goes into a path in the download folder, so it must pass the
            // plain-name check; a name starting with a dot, for example, is not deleted there.
            if (IsPlainFileName(name)) {
                const std::string downloadFolder = GameDownloader::GetDownloadFolder();
                if (!downloadFolder.empty())
                    Engine::FileUtils::DeleteFile("ram:" + downloadFolder + name);
            }
            continue;
        }
        void* file = Engine::Platform::File::Open(path.c_str(), false);
        if (file == nullptr)
            continue;
        const int32_t size = Engine::Platform::File::GetSize(file);
        Engine::Platform::File::Close(file);
        // An empty archive is removed here so that VerifyArchives sees the pack as missing and
        // leaves it to be queued, not as an archive with a wrong CRC.
        if (size == 0)
            Engine::FileUtils::DeleteFile(path);
    }
}

void DLCManager::VerifyArchives()
{
    if (m_verified)
        return;
    for (auto& [key, pack] : m_packTable) {
        if (Engine::FileUtils::FileExists(pack->m_path)) {
            if (Engine::FileUtils::GetFileCrc32(pack->m_path) == pack->m_crc) {
                if (!InList(*pack, ePackState_Installed))
                    MovePack(*pack, ePackState_None, ePackState_Installed);
            } else {
                Engine::LogError(("content pack " + pack->m_id + ": " + pack->m_path
                                  + " does not have the expected CRC; deleted, to be fetched again")
                                     .c_str());
                Engine::FileUtils::DeleteFile(pack->m_path);
                MovePack(*pack, ePackState_None, ePackState_InstallFailed);
            }
        } else if (m_downloader != nullptr && m_downloader->IsPendingInstallPath(pack->m_path)) {
            // The file is fetched but its install is still to come; OnInstallEnded looks for such
            // a pack in the downloaded list.
            MovePack(*pack, ePackState_None, ePackState_Downloaded);
        }
    }
    m_verified = true;
}

void DLCManager::update(float /*_frameTimeMs*/)
{
    if (!m_verified || m_paused)
        return;
    const uint32_t now = GetContentTime();
    // m_nextRetryTime starts at 0, so the first working update queues at once; at time 1000 the
    // next round is due at 1010. This covers enabled packs that were never queued as well as
    // failed ones, and gives them priority 1.
    if (now >= m_nextRetryTime) {
        m_nextRetryTime = now + kRetryInterval;
        QueueDownloads(1);
    }
    StartQueuedDownloads();
    if (m_autoMount)
        MountEnabledPacks();
}

DLCAssetInfo* DLCManager::FindPackId(const std::string& _id) const
{
    LogActivity(("Try Find DLC Pack ID: " + _id).c_str());
    return GetPack(_id);
}

DLCAssetInfo* DLCManager::GetPack(const std::string& _id) const
{
    for (const auto& [key, pack] : m_packTable) {
        if (pack->m_id == _id)
            return pack.get();
    }
    return nullptr;
}

DLCAssetInfo* DLCManager::FindPackByFileName(const std::string& _fileName) const
{
    if (const auto found = m_packTable.find(_fileName); found != m_packTable.end())
        return found->second.get();
    // Packs chosen among scale variants are keyed by id.
    for (const auto& [key, pack] : m_packTable) {
        if (pack->m_fileName == _fileName)
            return pack.get();
    }
    return nullptr;
}

int32_t DLCManager::EnablePack(const std::string& _id, int32_t _priority)
{
    LogActivity(("Enable DLC Pack ID: " + _id).c_str());
    DLCAssetInfo* pack = FindPackId(_id);
    if (pack == nullptr) {
        Engine::LogError(("content packs: " + m_packListName + " has no pack \"" + _id + "\" to enable").c_str());
        return ePackState_None;
    }
    // A pack that is already enabled is left alone, whatever its state; _priority has no effect on
    // it.
    if (!pack->m_enabled) {
        pack->m_enabled = true;
        if (InList(*pack, ePackState_Installed)) {
            if (m_archiveManager != nullptr && !IsPackMounted(*pack))
                m_archiveManager->Mount(*pack, kEnabledGroup);
        } else if (!InList(*pack, ePackState_Queued) && !InList(*pack, ePackState_Downloading)
                   && !InList(*pack, ePackState_Downloaded)) {
            QueueDownloads(_priority);
        }
    }
    return pack->m_state;
}

void DLCManager::DisablePack(const std::string& _id)
{
    LogActivity(("Disable DLC Pack ID: " + _id).c_str());
    DLCAssetInfo* pack = FindPackId(_id);
    if (pack == nullptr || !pack->m_enabled)
        return;
    pack->m_enabled = false;
    if (IsPackMounted(*pack))
        m_archiveManager->Unmount(*pack);
}

bool DLCManager::IsPackQueued(const std::string& _id) const
{
    const DLCAssetInfo* pack = GetPack(_id);
    // Relies on the enum order: 1 to 4 run from queued to installed, while 0 and the failures 5
    // and 6 fall outside.
    return pack != nullptr && pack->m_state >= ePackState_Queued && pack->m_state <= ePackState_Installed;
}

bool DLCManager::IsPackInstalled(const DLCAssetInfo& _pack) const
{
    return InList(_pack, ePackState_Installed);
}

bool DLCManager::IsPackIdInstalled(const std::string& _id) const
{
    const DLCAssetInfo* pack = FindPackId(_id);
    return pack != nullptr && IsPackInstalled(*pack);
}

bool DLCManager::IsPackMounted(const DLCAssetInfo& _pack) const
{
    return m_archiveManager != nullptr && m_archiveManager->IsMounted(_pack);
}

bool DLCManager::IsPackIdMounted(const std::string& _id) const
{
    const DLCAssetInfo* pack = FindPackId(_id);
    return pack != nullptr && IsPackMounted(*pack);
}

void DLCManager::QueueDownloads(int32_t _priority)
{
    for (auto& [key, pack] : m_packTable) {
        // Packs already on their way are passed over rather than given to QueuePack, so they keep
        // the download priority they have.
        if (pack->m_enabled && !InList(*pack, ePackState_Queued) && !InList(*pack, ePackState_Downloading)
            && !InList(*pack, ePackState_Downloaded) && !InList(*pack, ePackState_Installed))
            QueuePack(*pack, _priority);
    }
}

// Does not look at m_enabled: QueueDownloads filters for it, while QueueList passes its packs as
// they come. Changing the priority comes first, so it also reaches a pack that is already queued
// or downloading and is otherwise left where it is.
void DLCManager::QueuePack(DLCAssetInfo& _pack, int32_t _priority)
{
    if (_pack.m_downloadPriority != _priority) {
        _pack.m_downloadPriority = _priority;
        if (_pack.m_downloadRequestId != 0 && m_downloader != nullptr)
            m_downloader->SetPriority(_pack.m_path, _priority);
        // A queued pack takes its place by the new priority.
        SortQueue();
    }
    // The retry of a failed pack.
    if (InList(_pack, ePackState_DownloadFailed))
        MovePack(_pack, ePackState_DownloadFailed, ePackState_None);
    // Either failure goes back to state 0 first, because the move into the queue below takes the
    // pack out of no list: 6 becomes 0, then 1.
    if (InList(_pack, ePackState_InstallFailed))
        MovePack(_pack, ePackState_InstallFailed, ePackState_None);
    if (InList(_pack, ePackState_Queued) || InList(_pack, ePackState_Downloading)
        || InList(_pack, ePackState_Downloaded))
        return;
    if (!InList(_pack, ePackState_Installed))
        MovePack(_pack, ePackState_None, ePackState_Queued);
}

void DLCManager::QueueList(const std::vector<DLCAssetInfo*>& _packs, int32_t _priority)
{
    // Before verification a pack whose archive is already on disk may still have state 0 and would
    // be queued for another download.
    if (!m_verified)
        return;
    for (DLCAssetInfo* pack : _packs)
        QueuePack(*pack, _priority);
}

void DLCManager::SetAllDownloadPriorities(int32_t _priority)
{
    for (auto& [key, pack] : m_packTable) {
        pack->m_downloadPriority = _priority;
        if (pack->m_downloadRequestId != 0 && m_downloader != nullptr)
            m_downloader->SetPriority(pack->m_path, _priority);
    }
    SortQueue();
}

void DLCManager::SortQueue()
{
    SortByPriority(List(ePackState_Queued));
}

void DLCManager::StartQueuedDownloads()
{
    if (m_downloader == nullptr || m_connectivity == nullptr || !m_connectivity->IsConnected()
        || List(ePackState_Queued).empty())
        return;
    // Copied because MovePack takes packs out of the queue while the loop runs.
    const std::vector<DLCAssetInfo*> batch = List(ePackState_Queued);
    std::string assetList;
    for (const DLCAssetInfo* pack : batch)
        assetList += (assetList.empty() ? "" : ", ") + pack->m_fileName;
    for (DLCAssetInfo* pack : batch) {
        SendContentEvent("dlc_download_started", {{"asset_list", assetList}});
        pack->m_downloadRequestId =
            m_downloader->RequestDownload(pack->m_kind, {pack->m_fileName}, false, pack->m_downloadPriority, true);
        // An id of 0 leaves the pack in the queue, so it is offered to the downloader again on the
        // next update.
        if (pack->m_downloadRequestId != 0)
            MovePack(*pack, ePackState_Queued, ePackState_Downloading);
    }
}

void DLCManager::OnDownloadEnded(bool _success, const DownloadInfo& _request)
{
    for (const std::string& name : _request.m_names) {
        const std::vector<DLCAssetInfo*>& downloading = List(ePackState_Downloading);
        // The asset key is compared along with the name, so a request made for another kind of
        // pack is not taken for this manager's.
        const auto found = std::find_if(downloading.begin(), downloading.end(), [&](const DLCAssetInfo* _pack) {
            return _pack->m_fileName == name && _pack->m_kind == _request.m_assetKey;
        });
        if (found == downloading.end())
            continue;
        DLCAssetInfo& pack = **found;
        std::string sources;
        std::string destinations;
        for (const auto& [fileName, paths] : _request.m_paths) {
            sources += (sources.empty() ? "" : ", ") + paths.first;
            destinations += (destinations.empty() ? "" : ", ") + paths.second;
        }
        SendContentEvent("dlc_download_ended", {{"asset_list_source", sources},
                                                {"asset_list_destination", destinations},
                                                {"success", _success ? "true" : "false"}});
        MovePack(pack, ePackState_Downloading, _success ? ePackState_Downloaded : ePackState_DownloadFailed);
        m_onPackStateChanged.Emit(pack);
    }
}

void DLCManager::OnInstallEnded(bool _success, const DownloadInfo& _request)
{
    for (const std::string& name : _request.m_installNames) {
        const auto paths = _request.m_paths.find(name);
        if (paths == _request.m_paths.end())
            continue;
        const std::vector<DLCAssetInfo*>& downloaded = List(ePackState_Downloaded);
        // Matched by destination path, which includes the archive folder, so a manager with
        // another folder does not take the pack for its own.
        const auto found = std::find_if(downloaded.begin(), downloaded.end(), [&](const DLCAssetInfo* _pack) {
            return _pack->m_path == paths->second.second;
        });
        if (found == downloaded.end())
            continue;
        DLCAssetInfo& pack = **found;
        pack.m_downloadRequestId = 0;
        // A finished install counts only if the file at its final path has the expected CRC. A
        // wrong file is deleted; when the install itself failed, nothing is deleted here. Both end
        // in the failed state and are queued again by a later retry while the pack is enabled.
        if (_success && Engine::FileUtils::GetFileCrc32(pack.m_path) == pack.m_crc) {
            MovePack(pack, ePackState_Downloaded, ePackState_Installed);
        } else {
            if (_success) {
                Engine::LogError(("content pack " + pack.m_id + ": the downloaded " + pack.m_path
                                  + " does not have the expected CRC; deleted, to be fetched again")
                                     .c_str());
                Engine::FileUtils::DeleteFile(pack.m_path);
            }
            MovePack(pack, ePackState_Downloaded, ePackState_InstallFailed);
        }
        m_onPackStateChanged.Emit(pack);
    }
}

// Compares the record itself, not just its name, so a pack that is not from this table is ignored.
void DLCManager::OnShippedArchiveCopied(DLCAssetInfo& _pack)
{
    // Out of whatever list held it, so the pack stays in exactly one.
    if (FindPackByFileName(_pack.m_fileName) == &_pack && !InList(_pack, ePackState_Installed))
        MovePack(_pack, _pack.m_state, ePackState_Installed);
}

void DLCManager::OnMountRefused(DLCAssetInfo& _pack)
{
    if (FindPackByFileName(_pack.m_fileName) != &_pack)
        return;
    // The engine could not read the archive: it is fetched again.
    Engine::LogError(("content pack " + _pack.m_id + ": " + _pack.m_path
                      + " could not be mounted; deleted, to be fetched again")
                         .c_str());
    // Without the deletion, an archive with the right CRC would be marked installed again by
    // VerifyArchives after the next start.
    Engine::FileUtils::DeleteFile(_pack.m_path);
    MovePack(_pack, ePackState_Installed, ePackState_InstallFailed);
    m_onPackStateChanged.Emit(_pack);
}

bool DLCManager::InstallPack(const DLCAssetInfo& _pack)
{
    return m_downloader != nullptr && m_downloader->InstallPack(_pack);
}

void DLCManager::MountEnabledPacks()
{
    if (m_archiveManager == nullptr)
        return;
    const auto due
        = [this](const DLCAssetInfo* _pack) { return _pack->m_enabled && !m_archiveManager->IsMounted(*_pack); };
    // Asked every frame: the list is copied only when a pack is due, since a refused mount
    // moves the pack out of it.
    const std::vector<DLCAssetInfo*>& listed = List(ePackState_Installed);
    if (std::none_of(listed.begin(), listed.end(), due))
        return;
    const std::vector<DLCAssetInfo*> installed = listed;
    for (DLCAssetInfo* pack : installed) {
        if (due(pack))
            m_archiveManager->Mount(*pack, kEnabledGroup);
    }
}

// Looks at the installed list alone: enabled packs still missing or downloading do not make it
// false, and an empty list gives true.
bool DLCManager::AreEnabledPacksMounted() const
{
    const std::vector<DLCAssetInfo*>& installed = GetList(ePackState_Installed);
    return std::all_of(installed.begin(), installed.end(),
                       [this](const DLCAssetInfo* _pack) { return !_pack->m_enabled || IsPackMounted(*_pack); });
}

// A queued pack already counts, so true does not mean the archives are on disk.
bool DLCManager::AreEnabledPacksReady() const
{
    return std::all_of(m_packTable.begin(), m_packTable.end(), [](const auto& _entry) {
        const DLCAssetInfo& pack = *_entry.second;
        return !pack.m_enabled || (pack.m_state >= ePackState_Queued && pack.m_state <= ePackState_Installed);
    });
}

bool DLCManager::ArePacksForLevelMounted(int32_t _level) const
{
    return std::all_of(m_packTable.begin(), m_packTable.end(), [this, _level](const auto& _entry) {
        const DLCAssetInfo& pack = *_entry.second;
        // A required pack of level 12 is ignored when asked for 11 and has to be mounted from 12
        // on. m_enabled plays no part, so a required pack that is disabled, and therefore
        // unmounted, makes the answer false.
        return pack.m_optional || pack.m_level > _level || IsPackMounted(pack);
    });
}

void DLCManager::Pause()
{
    m_paused = true;
    if (m_downloader != nullptr)
        m_downloader->SetPaused(true);
}

void DLCManager::Resume()
{
    m_paused = false;
    if (m_downloader != nullptr)
        m_downloader->SetPaused(false);
}

const std::vector<DLCAssetInfo*>& DLCManager::GetList(int32_t _state) const
{
    // State 1 is at index 0 and state 6 at index 5. List has no such range check, so its callers
    // must pass 1 to 6.
    return _state >= ePackState_Queued && _state <= ePackState_InstallFailed ? m_lists[_state - 1] : kEmptyStateList;
}

bool DLCManager::InList(const DLCAssetInfo& _pack, int32_t _state) const
{
    const std::vector<DLCAssetInfo*>& list = GetList(_state);
    return std::find(list.begin(), list.end(), &_pack) != list.end();
}

// _from must be the list that holds the pack. Erasing from another list does nothing, and the pack
// would then be in two lists while m_state names just one.
void DLCManager::MovePack(DLCAssetInfo& _pack, int32_t _from, int32_t _to)
{
    if (_from != ePackState_None)
        std::erase(List(_from), &_pack);
    if (_to != ePackState_None && !InList(_pack, _to)) {
        std::vector<DLCAssetInfo*>& list = List(_to);
        list.push_back(&_pack);
        // The sort is stable and the pack was added last, so it lands behind those of equal
        // priority: adding a 1 to 5, 1, 0 gives 5, 1, the new 1, 0.
        SortByPriority(list);
    }
    _pack.m_state = _to;
}

bool DLCManager::ArePacksForLevelReady(int32_t _level) const
{
    // Chooses the same packs as ArePacksForLevelMounted, but a pack counts from state 1 on; at
    // state 0, 5 or 6 it makes the answer false. With no such pack the answer is true.
    for (const auto& [file, pack] : m_packTable)
        if (!pack->m_optional && pack->m_level <= _level
            && (pack->m_state < ePackState_Queued || pack->m_state > ePackState_Installed))
            return false;
    return true;
}

} // namespace Kelvane::Fizzgrove
