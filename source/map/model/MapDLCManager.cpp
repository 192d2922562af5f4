/*
 * Specialises the general pack manager for packs that each belong to a map area. MakePack supplies
 * the record type with the area number and level range, which lets the lookups cast the inherited
 * table's packs back to it. GetLastInstalledLevel joins the installed list with the world map from
 * the source set by SetWorldMap, and gives 0 without one.
 */
#include "source/map/model/MapDLCManager.h"

#include "source/map/model/WorldDataModel.h"

#include <json/value.h>

#include <algorithm>
#include <cstdio>

namespace Kelvane::Fizzgrove {

void AreaDLCAssetInfo::ReadJson(const Json::Value& _pack)
{
    DLCAssetInfo::ReadJson(_pack);
    // A missing or non-integer value leaves the field as it was.
    if (_pack["areaId"].isInt())
        m_areaId = _pack["areaId"].asInt();
    if (_pack["firstLevel"].isInt())
        m_firstLevel = _pack["firstLevel"].asInt();
    if (_pack["lastLevel"].isInt())
        m_lastLevel = _pack["lastLevel"].asInt();
}

MapDLCManager::MapDLCManager(GameDownloader* _downloader, Crosslane_Legacy::ConnectivityService* _connectivity,
                             ArchiveManager* _archiveManager, std::string _archiveFolder)
    : DLCManager(_downloader, _connectivity, _archiveManager, "dlc_map.dat", std::move(_archiveFolder), false)
{
}

std::unique_ptr<DLCAssetInfo> MapDLCManager::MakePack() const
{
    return std::make_unique<AreaDLCAssetInfo>();
}

void MapDLCManager::update(float /*_frameTimeMs*/)
{
    if (m_verified && !m_paused)
        StartQueuedDownloads();
}

std::string MapDLCManager::GetAreaPackName(int32_t _area)
{
    // Area 7 gives "dlc_map_area_00007"; even the longest int32_t takes 25 bytes with the
    // terminator.
    char name[32];
    std::snprintf(name, sizeof name, "dlc_map_area_%05d", _area);
    return name;
}

AreaDLCAssetInfo* MapDLCManager::FindByArea(int32_t _areaId) const
{
    for (const auto& [key, pack] : m_packTable) {
        auto* area = static_cast<AreaDLCAssetInfo*>(pack.get());
        if (area->m_areaId == _areaId)
            return area;
    }
    return nullptr;
}

uint32_t MapDLCManager::GetLastInstalledLevel()
{
    std::vector<DLCAssetInfo*>& installed = List(ePackState_Installed);
    const auto areaOf = [](const DLCAssetInfo* _pack) { return static_cast<const AreaDLCAssetInfo*>(_pack)->m_areaId; };
    // This reorders the manager's own installed list, not a copy.
    std::stable_sort(installed.begin(), installed.end(),
                     [&areaOf](const auto* _a, const auto* _b) { return areaOf(_a) < areaOf(_b); });
    int32_t reached = 0;
    for (const DLCAssetInfo* pack : installed) {
        // Installed areas 1, 2 and 4 stop here with reached at 2, since 4 is more than 3. A second
        // pack of the same area passes.
        if (areaOf(pack) > reached + 1)
            break;
        reached = std::max(reached, areaOf(pack));
    }
    const MapDescription* world = GetWorldMap();
    if (reached == 0 || world == nullptr)
        return 0;
    const MapDescriptionArea* area = world->GetArea(uint32_t(reached));
    const MapDescriptionLevel* last = area != nullptr ? area->GetLastLevel() : nullptr;
    return last != nullptr ? last->GetNumber() : 0;
}

} // namespace Kelvane::Fizzgrove
