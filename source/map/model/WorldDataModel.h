#pragma once
#include "engine/Core/String.h"
#include "source/map/model/AreaUnlockRequirement.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// The world map's id; the other ids are event maps.
constexpr int32_t kMainMapId = 1;
constexpr int32_t kLevelBlastMapId = 7;
constexpr int32_t kChallengeTowerMapId = 9;

class MapDescriptionArea;

// One level of a map: its number and the area it belongs to.
class MapDescriptionLevel {
public:
    MapDescriptionLevel(int32_t _mapId, uint32_t _number, MapDescriptionArea* _area)
        : m_mapId(_mapId), m_number(_number), m_area(_area)
    {
    }

    int32_t GetMapId() const { return m_mapId; }
    uint32_t GetNumber() const { return m_number; }
    // Null for a level outside every area.
    MapDescriptionArea* GetArea() const { return m_area; }
    uint32_t GetAreaId() const;
    // The level is played as a guest-bird challenge.
    bool IsGuestBirdChallenge() const { return m_guestBirdChallenge; }
    void SetGuestBirdChallenge(bool _on) { m_guestBirdChallenge = _on; }

private:
    int32_t m_mapId;
    uint32_t m_number;
    MapDescriptionArea* m_area;
    bool m_guestBirdChallenge = false;
};

// One area of a map: its name (the text key its gate and chapter show), its levels in
// ascending order and what it asks before it opens.
class MapDescriptionArea {
public:
    MapDescriptionArea(uint32_t _areaId, const Engine::String& _name) : m_areaId(_areaId), m_name(_name) {}

    uint32_t GetAreaId() const { return m_areaId; }
    const Engine::String& GetName() const { return m_name; }
    const std::vector<MapDescriptionLevel*>& GetLevels() const { return m_levels; }
    AreaUnlockRequirement& GetRequirement() { return m_requirement; }
    const AreaUnlockRequirement& GetRequirement() const { return m_requirement; }
    // Keeps the levels sorted by number.
    void AddLevel(MapDescriptionLevel* _level);

private:
    uint32_t m_areaId;
    Engine::String m_name;
    std::vector<MapDescriptionLevel*> m_levels;
    AreaUnlockRequirement m_requirement;
};

// One map of the world: its areas and levels by number.
class MapDescription {
public:
    explicit MapDescription(int32_t _mapId) : m_mapId(_mapId) {}

    int32_t GetMapId() const { return m_mapId; }
    // The area, made with that name when missing ("new area" for areas made on demand).
    MapDescriptionArea* AddArea(uint32_t _areaId, const Engine::String& _name = "new area");
    // The level in the area (0: none), made when missing.
    MapDescriptionLevel* AddLevel(uint32_t _number, uint32_t _areaId);
    // Null when missing.
    MapDescriptionArea* GetArea(uint32_t _areaId) const;
    MapDescriptionLevel* GetLevel(uint32_t _number) const;
    // The level with the next higher number, or null.
    MapDescriptionLevel* GetNextLevel(const MapDescriptionLevel& _level) const;
    const std::map<uint32_t, std::unique_ptr<MapDescriptionArea>>& GetAreas() const { return m_areas; }
    const std::map<uint32_t, std::unique_ptr<MapDescriptionLevel>>& GetLevels() const { return m_levels; }
    uint32_t GetNumLevels() const { return uint32_t(m_levels.size()); }
    uint32_t GetAreaCount() const { return uint32_t(m_areas.size()); }

private:
    int32_t m_mapId;
    std::map<uint32_t, std::unique_ptr<MapDescriptionArea>> m_areas;
    std::map<uint32_t, std::unique_ptr<MapDescriptionLevel>> m_levels;
};

// The static description of the world: which maps, areas and levels exist. It
// holds no player state. Until the map stream model fills it, it holds the maps
// the game always has: an empty main map 1, the event, development, level blast
// and challenge tower maps (5, 6, 7, 9) and the endless map 8 with its one level.
class WorldDataModel {
public:
    WorldDataModel();

    MapDescription* AddMap(int32_t _mapId);
    // Null for a map the world does not have.
    MapDescription* GetMap(int32_t _mapId) const;
    const std::map<int32_t, std::unique_ptr<MapDescription>>& GetMaps() const { return m_maps; }
    // Every map dropped.
    void Clear() { m_maps.clear(); }
    // The area requirements of map 1 from the remote settings tree's "maps"."map_base"."area":
    // each area's stars and gold, and its required level ({"map", "level"}; null or area 1:
    // none). Then every area but 1 still without one requires the last level of the area
    // before it (area 0: of the last area). An entry naming a level that does not exist is
    // logged and takes that default. Without "maps" every area is left without requirement.
    void ApplyRemoteMapSettings(const Json::Value& _settings);

private:
    std::map<int32_t, std::unique_ptr<MapDescription>> m_maps;
};

} // namespace Kelvane::Fizzgrove
