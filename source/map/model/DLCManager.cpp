#include "source/map/model/DLCManager.h"

#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "engine/Quarn/ArchiveManager.h"
#include "source/map/model/ArchiveRegistry.h"
#include "source/state/PlayerActivityLog.h"

#include <json/value.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kPackListFolder = "locale/EN/dlc/";

// Archive names become file names in the archive folder, which verification may
// delete: only plain names are taken, never a path.
bool IsPlainArchiveName(const std::string& _name)
{
    return !_name.empty() && _name[0] != '.' && std::all_of(_name.begin(), _name.end(), [](unsigned char _c) {
        return std::isalnum(_c) || _c == '_' || _c == '-' || _c == '.';
    });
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
    if (_pack["scale"].isInt())
        m_scale = uint8_t(_pack["scale"].asInt());
}

DLCManager::DLCManager(std::string _packListName, std::string _archiveFolder, bool _autoMount)
    : m_packListName(std::move(_packListName)), m_archiveFolder(std::move(_archiveFolder)), m_autoMount(_autoMount)
{
}

DLCManager::~DLCManager()
{
    for (auto& [key, pack] : m_packTable)
        Unmount(*pack);
}

void DLCManager::Initialise()
{
    m_packTable.clear();
    m_queued.clear();
    ReadPackList(kPackListFolder + m_packListName, ".dat");
}

void DLCManager::ReadPackList(const std::string& _listPath, const std::string& _suffix)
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
        if (!IsPlainArchiveName(entry["name"].asString())) {
            Engine::LogError(("content packs: " + _listPath + " names an archive that is not a plain file name: \""
                              + entry["name"].asString() + "\"; skipped")
                                 .c_str());
            continue;
        }
        auto pack = std::make_unique<DLCAssetInfo>();
        pack->m_name = entry["name"].asString();
        const std::string& crcText = ArchiveRegistry::GetInstance().GetCrcText(pack->m_name);
        pack->m_crc = uint32_t(std::strtoul(crcText.c_str(), nullptr, 16));
        pack->m_fileName = pack->m_name + "_" + crcText + _suffix;
        pack->m_path = m_archiveFolder + pack->m_fileName;
        pack->ReadJson(entry);
        pack->m_kind = "dlc";
        const std::string key = pack->m_fileName;
        m_packTable[key] = std::move(pack);
    }
}

void DLCManager::VerifyArchives()
{
    if (m_verified)
        return;
    for (auto& [key, pack] : m_packTable) {
        if (!Engine::FileUtils::FileExists(pack->m_path))
            continue;
        if (Engine::FileUtils::GetFileCrc32(pack->m_path) == pack->m_crc) {
            MovePack(*pack, ePackState_Installed);
        } else {
            Engine::LogError(("content pack " + pack->m_id + ": " + pack->m_path
                              + " does not have the expected CRC; deleted, to be fetched again")
                                 .c_str());
            Engine::FileUtils::DeleteFile(pack->m_path);
            MovePack(*pack, ePackState_InstallFailed);
        }
    }
    m_verified = true;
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

int32_t DLCManager::EnablePack(const std::string& _id, int32_t _priority)
{
    LogActivity(("Enable DLC Pack ID: " + _id).c_str());
    DLCAssetInfo* pack = FindPackId(_id);
    if (pack == nullptr)
        return ePackState_None;
    if (!pack->m_enabled) {
        pack->m_enabled = true;
        if (pack->m_state == ePackState_Installed)
            Mount(*pack);
        else if (pack->m_state != ePackState_Queued && pack->m_state != ePackState_Downloading
                 && pack->m_state != ePackState_Downloaded)
            QueueDownloads(_priority);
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
    Unmount(*pack);
}

bool DLCManager::IsPackQueued(const std::string& _id) const
{
    const DLCAssetInfo* pack = GetPack(_id);
    return pack != nullptr && pack->m_state >= ePackState_Queued && pack->m_state <= ePackState_Installed;
}

bool DLCManager::IsPackIdMounted(const std::string& _id) const
{
    const DLCAssetInfo* pack = FindPackId(_id);
    return pack != nullptr && m_mounted.count(pack->m_path) != 0;
}

void DLCManager::QueueDownloads(int32_t _priority)
{
    for (auto& [key, pack] : m_packTable) {
        if (pack->m_enabled && (pack->m_state == ePackState_None || pack->m_state >= ePackState_DownloadFailed))
            QueuePack(*pack, _priority);
    }
}

void DLCManager::QueuePack(DLCAssetInfo& _pack, int32_t _priority)
{
    _pack.m_downloadPriority = _priority;
    // A failed pack is retried; a queued one takes its place by the new priority.
    if (_pack.m_state == ePackState_None || _pack.m_state == ePackState_Queued
        || _pack.m_state >= ePackState_DownloadFailed)
        MovePack(_pack, ePackState_Queued);
}

void DLCManager::MountEnabledPacks()
{
    for (auto& [key, pack] : m_packTable) {
        if (pack->m_enabled && pack->m_state == ePackState_Installed)
            Mount(*pack);
    }
}

bool DLCManager::AreEnabledPacksMounted() const
{
    return std::all_of(m_packTable.begin(), m_packTable.end(), [this](const auto& _entry) {
        const DLCAssetInfo& pack = *_entry.second;
        return !pack.m_enabled || pack.m_state != ePackState_Installed || m_mounted.count(pack.m_path) != 0;
    });
}

void DLCManager::update(float /*_frameTimeMs*/)
{
    if (m_verified && m_autoMount)
        MountEnabledPacks();
}

void DLCManager::MovePack(DLCAssetInfo& _pack, int32_t _state)
{
    std::erase(m_queued, &_pack);
    if (_state == ePackState_Queued) {
        // Stable: packs of one priority keep the order they were queued in.
        const auto at = std::upper_bound(m_queued.begin(), m_queued.end(), &_pack, [](const auto* _a, const auto* _b) {
            return _a->m_downloadPriority > _b->m_downloadPriority;
        });
        m_queued.insert(at, &_pack);
    }
    _pack.m_state = _state;
}

void DLCManager::Mount(DLCAssetInfo& _pack)
{
    if (m_mounted.count(_pack.m_path) != 0)
        return;
    if (Engine::Quarn::ArchiveManager::AddArchive(_pack.m_path.c_str()) == 0)
        m_mounted.insert(_pack.m_path);
}

void DLCManager::Unmount(DLCAssetInfo& _pack)
{
    // An archive with members still open stays mounted (the archive manager logs it).
    if (m_mounted.count(_pack.m_path) != 0 && Engine::Quarn::ArchiveManager::RemoveArchive(_pack.m_path.c_str()) != 2)
        m_mounted.erase(_pack.m_path);
}

bool DLCManager::ArePacksForLevelReady(int32_t _level) const
{
    for (const auto& [file, pack] : m_packTable)
        if (!pack->m_optional && pack->m_level <= _level
            && (pack->m_state < ePackState_Queued || pack->m_state > ePackState_Installed))
            return false;
    return true;
}

} // namespace Kelvane::Fizzgrove
