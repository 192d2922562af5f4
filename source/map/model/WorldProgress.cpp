#include "source/map/model/WorldProgress.h"

#include "source/TQNUsers/Save/SaveJson.h"
#include "source/map/model/WorldDataModel.h"

namespace Kelvane::Fizzgrove {


WorldProgress::WorldProgress(const WorldDataModel& _world) : m_world(_world)
{
    Reset();
}

void WorldProgress::SetHighestAvailable(int32_t _mapId, int32_t _level)
{
    const MapDescription* map = m_world.GetMap(_mapId);
    if (!map)
        return;
    for (int32_t number = _level; number >= 1; --number) {
        if (const MapDescriptionLevel* level = map->GetLevel(uint32_t(number))) {
            m_position = {_mapId, int32_t(level->GetAreaId()), number};
            return;
        }
    }
}

MapProgress* WorldProgress::GetMapProgress(int32_t _mapId) const
{
    const auto found = m_maps.find(_mapId);
    return found == m_maps.end() ? nullptr : found->second.get();
}

bool WorldProgress::SetCurrentLevel(int32_t _mapId, int32_t _level)
{
    MapProgress* map = GetMapProgress(_mapId);
    if (!map || _level <= 0 || !map->FindLevelProgress(uint32_t(_level)))
        return false;
    map->SetCurrentLevelId(_level);
    SetHighestAvailable(_mapId, _level);
    return true;
}

uint32_t WorldProgress::GetLevelReached(int32_t _mapId) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    return map ? map->GetLevelReached() : 0;
}

bool WorldProgress::IsLevelLocked(int32_t _mapId, uint32_t _level) const
{
    MapProgress* map = GetMapProgress(_mapId);
    return map && map->GetLevelProgress(_level)->isLocked;
}

void WorldProgress::SetLevelLocked(int32_t _mapId, uint32_t _level, bool _locked)
{
    if (MapProgress* map = GetMapProgress(_mapId))
        map->GetLevelProgress(_level)->SetLocked(_locked);
}

bool WorldProgress::IsLevelCompleted(int32_t _mapId, uint32_t _level) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    const LevelProgress* level = map ? map->FindLevelProgress(_level) : nullptr;
    return level && level->IsCompleted();
}

bool WorldProgress::SetStars(int32_t _mapId, uint32_t _level, uint32_t _stars)
{
    MapProgress* map = GetMapProgress(_mapId);
    return map && map->GetLevelProgress(_level)->SetStars(_stars);
}

uint32_t WorldProgress::GetStars(int32_t _mapId, uint32_t _level) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    const LevelProgress* level = map ? map->FindLevelProgress(_level) : nullptr;
    return level ? level->numStars : 0;
}

bool WorldProgress::SetScore(int32_t _mapId, uint32_t _level, uint32_t _score)
{
    MapProgress* map = GetMapProgress(_mapId);
    return map && map->GetLevelProgress(_level)->SetScore(_score);
}

uint32_t WorldProgress::GetScore(int32_t _mapId, uint32_t _level) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    const LevelProgress* level = map ? map->FindLevelProgress(_level) : nullptr;
    return level ? level->GetScore() : 0;
}

void WorldProgress::AddSpecialBirdFlags(int32_t _mapId, uint32_t _level, uint32_t _bits)
{
    if (MapProgress* map = GetMapProgress(_mapId))
        map->GetLevelProgress(_level)->AddSpecialBirdFlags(_bits);
}

bool WorldProgress::HasSpecialBirdFlags(int32_t _mapId, uint32_t _level) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    const LevelProgress* level = map ? map->FindLevelProgress(_level) : nullptr;
    return level && level->specialBirdFlags != 0;
}

uint32_t WorldProgress::CountSpecialBirdLevels(int32_t _mapId) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    if (!map)
        return 0;
    uint32_t count = 0;
    const uint32_t reached = map->GetLevelReached();
    for (const auto& [number, level] : map->GetLevels())
        count += number >= 1 && number <= reached && level->specialBirdFlags != 0 ? 1 : 0;
    return count;
}

uint32_t WorldProgress::GetMapStars(int32_t _mapId) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    uint32_t stars = 0;
    if (map)
        for (const auto& [number, level] : map->GetLevels())
            stars += level->numStars;
    return stars;
}

uint32_t WorldProgress::GetTotalStars() const
{
    uint32_t stars = 0;
    for (const auto& [mapId, map] : m_maps)
        stars += GetMapStars(mapId);
    return stars;
}

int32_t WorldProgress::GetAreaStatus(int32_t _mapId, uint32_t _areaId) const
{
    const MapProgress* map = GetMapProgress(_mapId);
    const AreaProgress* area = map ? map->FindAreaProgress(_areaId) : nullptr;
    return area ? area->areaStatus : 0;
}

void WorldProgress::SetAreaStatus(int32_t _mapId, uint32_t _areaId, int32_t _status)
{
    if (MapProgress* map = GetMapProgress(_mapId))
        map->GetAreaProgress(_areaId)->SetStatus(_status);
}

void WorldProgress::Reset()
{
    m_position = LevelPosition();
    SetHighestAvailable(kMainMapId, 1);
    m_maps.clear();
    for (const auto& [mapId, description] : m_world.GetMaps())
        m_maps[mapId] = std::make_unique<MapProgress>(mapId, description.get(), this);
    SetCurrentLevel(kMainMapId, 1);
}

void WorldProgress::WriteJson(Json::Value& _json) const
{
    _json["currentMapId"] = SaveJson::Number(m_position.mapId);
    Json::Value& maps = _json["maps"] = Json::Value(Json::arrayValue);
    for (const auto& [mapId, map] : m_maps)
        map->WriteJson(maps.append(Json::Value(Json::objectValue)));
}

void WorldProgress::ReadJson(const Json::Value& _json)
{
    for (const Json::Value& element : SaveJson::ReadArray(_json, "maps"))
        if (MapProgress* map = GetMapProgress(SaveJson::Read<int32_t>(element, "mapId", 0)))
            map->ReadJson(element);

    int32_t mapId = SaveJson::Read<int32_t>(_json, "currentMapId", 0);
    mapId = mapId == 0 ? kMainMapId : mapId;
    const MapProgress* current = GetMapProgress(mapId);
    const int32_t level = current && current->GetCurrentLevelId() != 0 ? current->GetCurrentLevelId() : 1;
    SetHighestAvailable(mapId, level);

    if (MapProgress* main = GetMapProgress(kMainMapId)) {
        AreaProgress* area = main->GetAreaProgress(1);
        area->SetStatus(2);
        area->notificationFlags = 0;
        LevelProgress* first = main->GetLevelProgress(1);
        first->SetLocked(false);
        first->notificationFlags = 0;
    }
}

void WorldProgress::MergeJson(const Json::Value& _other)
{
    for (const Json::Value& element : SaveJson::ReadArray(_other, "maps"))
        if (MapProgress* map = GetMapProgress(SaveJson::Read<int32_t>(element, "mapId", 0)))
            map->MergeJson(element);
    if (!m_levelScreenFlag)
        return;
    int32_t mapId = SaveJson::Read<int32_t>(_other, "currentMapId", 0);
    mapId = mapId == 0 ? kMainMapId : mapId;
    const MapProgress* map = GetMapProgress(mapId);
    int32_t level = std::max(m_position.levelNumber, map ? map->GetCurrentLevelId() : 0);
    SetHighestAvailable(mapId, level == 0 ? 1 : level);
}

} // namespace Kelvane::Fizzgrove
