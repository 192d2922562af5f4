#include "source/map/model/WorldDataModel.h"

#include "engine/Core/Log.h"

#include <json/value.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace Kelvane::Fizzgrove {

uint32_t MapDescriptionLevel::GetAreaId() const
{
    return m_area ? m_area->GetAreaId() : 0;
}

void MapDescriptionArea::AddLevel(MapDescriptionLevel* _level)
{
    const auto at = std::lower_bound(m_levels.begin(), m_levels.end(), _level,
                                     [](const auto* _a, const auto* _b) { return _a->GetNumber() < _b->GetNumber(); });
    m_levels.insert(at, _level);
}

MapDescriptionArea* MapDescription::AddArea(uint32_t _areaId, const Engine::String& _name)
{
    auto& area = m_areas[_areaId];
    if (!area)
        area = std::make_unique<MapDescriptionArea>(_areaId, _name);
    return area.get();
}

MapDescriptionLevel* MapDescription::AddLevel(uint32_t _number, uint32_t _areaId)
{
    auto& level = m_levels[_number];
    if (!level) {
        MapDescriptionArea* area = _areaId != 0 ? AddArea(_areaId) : nullptr;
        level = std::make_unique<MapDescriptionLevel>(m_mapId, _number, area);
        if (area)
            area->AddLevel(level.get());
    }
    return level.get();
}

MapDescriptionArea* MapDescription::GetArea(uint32_t _areaId) const
{
    const auto found = m_areas.find(_areaId);
    return found == m_areas.end() ? nullptr : found->second.get();
}

MapDescriptionLevel* MapDescription::GetLevel(uint32_t _number) const
{
    const auto found = m_levels.find(_number);
    return found == m_levels.end() ? nullptr : found->second.get();
}

MapDescriptionLevel* MapDescription::GetNextLevel(const MapDescriptionLevel& _level) const
{
    const auto next = m_levels.upper_bound(_level.GetNumber());
    return next == m_levels.end() ? nullptr : next->second.get();
}

WorldDataModel::WorldDataModel()
{
    for (int32_t mapId : {kMainMapId, 5, 6, kLevelBlastMapId, kChallengeTowerMapId})
        AddMap(mapId);
    AddMap(8)->AddLevel(1, 0);
}

MapDescription* WorldDataModel::AddMap(int32_t _mapId)
{
    auto& map = m_maps[_mapId];
    if (!map)
        map = std::make_unique<MapDescription>(_mapId);
    return map.get();
}

MapDescription* WorldDataModel::GetMap(int32_t _mapId) const
{
    const auto found = m_maps.find(_mapId);
    return found == m_maps.end() ? nullptr : found->second.get();
}

namespace {


// An unsigned member, or 0 when missing or of another type.
uint32_t ReadUnsigned(const Json::Value& _object, const char* _key)
{
    const Json::Value& value = _object[_key];
    return value.isConvertibleTo(Json::uintValue) && !value.isNull() ? value.asUInt() : 0;
}

MapDescriptionLevel* LastLevel(const MapDescriptionArea* _area)
{
    return _area && !_area->GetLevels().empty() ? _area->GetLevels().back() : nullptr;
}

} // namespace

void WorldDataModel::ApplyRemoteMapSettings(const Json::Value& _settings)
{
    MapDescription* map = GetMap(kMainMapId);
    if (!map)
        return;
    for (const auto& [id, area] : map->GetAreas())
        area->GetRequirement().Clear();
    const Json::Value& maps = _settings.isObject() ? _settings["maps"] : Json::Value::nullSingleton();
    if (maps.isNull())
        return;
    const Json::Value& base = maps.isObject() ? maps["map_base"] : Json::Value::nullSingleton();
    const Json::Value& areas = base.isObject() ? base["area"] : Json::Value::nullSingleton();
    if (areas.isObject()) {
        for (const std::string& name : areas.getMemberNames()) {
            const uint32_t id = uint32_t(std::strtoul(name.c_str(), nullptr, 10));
            MapDescriptionArea* area = id != 0 ? map->GetArea(id) : nullptr;
            const Json::Value& entry = areas[name];
            if (!area || !entry.isObject())
                continue;
            AreaUnlockRequirement& requirement = area->GetRequirement();
            requirement.Set(ReadUnsigned(entry, "stars"), ReadUnsigned(entry, "gold"));
            const Json::Value& level = entry["level"];
            if (id == 1 || !level.isObject())
                continue;
            const MapDescription* levelMap = GetMap(int32_t(ReadUnsigned(level, "map")));
            MapDescriptionLevel* required = levelMap ? levelMap->GetLevel(ReadUnsigned(level, "level")) : nullptr;
            if (!required)
                Engine::LogError(("map settings: area " + name + " requires level "
                                  + std::to_string(ReadUnsigned(level, "level")) + " of map "
                                  + std::to_string(ReadUnsigned(level, "map"))
                                  + ", which does not exist; it requires the previous area's last level")
                                     .c_str());
            requirement.SetRequiredLevel(required);
        }
    }
    for (const auto& [id, area] : map->GetAreas()) {
        AreaUnlockRequirement& requirement = area->GetRequirement();
        if (id == 1 || requirement.GetRequiredLevel())
            continue;
        requirement.SetRequiredLevel(LastLevel(map->GetArea(id == 0 ? map->GetAreaCount() : id - 1)));
    }
}

} // namespace Kelvane::Fizzgrove
