#include "source/map/model/WorldDataModel.h"

#include <algorithm>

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

MapDescriptionArea* MapDescription::AddArea(uint32_t _areaId)
{
    auto& area = m_areas[_areaId];
    if (!area)
        area = std::make_unique<MapDescriptionArea>(_areaId);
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
    for (int32_t mapId : {1, 5, 6, 7, 9})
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

} // namespace Kelvane::Fizzgrove
