#pragma once
#include "engine/Core/String.h"
#include "source/map/model/AreaUnlockRequirement.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// The world map's id; the other ids are event maps.
constexpr int32_t kMainMapId = 1;
constexpr int32_t kLevelBlastMapId = 7;
constexpr int32_t kChallengeTowerMapId = 9;

constexpr int32_t kInfiniteMapId = 8;

class MapDescriptionArea;
class MapStreamModel;

// One level of a map: its number, the area it belongs to, its neighbours by number
// and what the world's level information says of it (objective, hard, timed,
// background).
class MapDescriptionLevel {
public:
    static constexpr int32_t kBossObjective = 1;
    static constexpr int32_t kRotationObjective = 5;

    // The name of a level made on demand.
    static constexpr const char* kOnDemandName = "new level";

    MapDescriptionLevel(int32_t _mapId, uint32_t _number, MapDescriptionArea* _area,
                        const Engine::String& _name = kOnDemandName)
        : m_mapId(_mapId), m_number(_number), m_area(_area), m_name(_name)
    {
    }

    int32_t GetMapId() const { return m_mapId; }
    uint32_t GetNumber() const { return m_number; }
    const Engine::String& GetName() const { return m_name; }
    // Null for a level outside every area.
    MapDescriptionArea* GetArea() const { return m_area; }
    void SetArea(MapDescriptionArea* _area) { m_area = _area; }
    uint32_t GetAreaId() const;
    // Number - 1 and number + 1 of the same map, once linked; null at the ends.
    MapDescriptionLevel* GetPreviousLevel() const { return m_previous; }
    MapDescriptionLevel* GetNextLevel() const { return m_next; }
    void SetNeighbours(MapDescriptionLevel* _previous, MapDescriptionLevel* _next)
    {
        m_previous = _previous;
        m_next = _next;
    }
    // The level is played as a guest-bird challenge.
    bool IsGuestBirdChallenge() const { return m_guestBirdChallenge; }
    void SetGuestBirdChallenge(bool _on) { m_guestBirdChallenge = _on; }

    bool IsLevelBlastLevel() const { return m_mapId == kLevelBlastMapId; }
    bool IsChallengeTowerLevel() const { return m_mapId == kChallengeTowerMapId; }
    int32_t GetGameObjective() const { return m_gameObjective; }
    void SetGameObjective(int32_t _objective) { m_gameObjective = _objective; }
    bool IsBossLevel() const { return m_gameObjective == kBossObjective; }
    bool IsRotationLevel() const { return m_gameObjective == kRotationObjective; }
    // Marked hard, and the level-release settings show hard levels.
    bool IsHardLevel() const;
    void SetHardLevel(bool _hard) { m_hardLevel = _hard; }
    bool IsTimedLevel() const { return m_timed; }
    void SetTimedLevel(bool _timed) { m_timed = _timed; }
    int32_t GetBackground() const { return m_background; }
    void SetBackground(int32_t _background) { m_background = _background; }
    // Binds the level to the level file at _path (a challenge tower's level of the current
    // challenge) and takes its "gameObjective" (0-5). False, logged, when the file does not
    // read as a JSON object; the level stays bound to the path all the same.
    bool LoadDetailsFromFile(const std::string& _path);
    // The file bound by LoadDetailsFromFile; empty for a level of its map's own folder.
    const std::string& GetDetailsPath() const { return m_detailsPath; }

    // Same map and number.
    bool operator==(const MapDescriptionLevel& _other) const
    {
        return m_mapId == _other.m_mapId && m_number == _other.m_number;
    }

private:
    int32_t m_mapId;
    uint32_t m_number;
    MapDescriptionArea* m_area;
    Engine::String m_name;
    MapDescriptionLevel* m_previous = nullptr;
    MapDescriptionLevel* m_next = nullptr;
    bool m_guestBirdChallenge = false;
    int32_t m_gameObjective = 0;
    bool m_hardLevel = false;
    bool m_timed = false;
    int32_t m_background = 0;
    std::string m_detailsPath;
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
    // The area asks stars or gold before it opens.
    bool HasCost() const { return m_requirement.IsGate(); }
    // Null for an area without levels.
    MapDescriptionLevel* GetFirstLevel() const { return m_levels.empty() ? nullptr : m_levels.front(); }
    MapDescriptionLevel* GetLastLevel() const { return m_levels.empty() ? nullptr : m_levels.back(); }
    // Becomes the level's area; keeps the levels sorted by number.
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
    // The level in the area (0: none), made with that name when missing.
    MapDescriptionLevel* AddLevel(uint32_t _number, uint32_t _areaId,
                                  const Engine::String& _name = MapDescriptionLevel::kOnDemandName);
    // Null when missing.
    MapDescriptionArea* GetArea(uint32_t _areaId) const;
    MapDescriptionLevel* GetLevel(uint32_t _number) const;
    // The level with the next higher number, or null.
    MapDescriptionLevel* GetNextLevel(const MapDescriptionLevel& _level) const;
    // The level's area, or null.
    MapDescriptionArea* GetAreaOfLevel(uint32_t _number) const;
    // The area's levels; empty for an unknown area.
    const std::vector<MapDescriptionLevel*>& GetAreaLevels(uint32_t _areaId) const;
    const std::map<uint32_t, std::unique_ptr<MapDescriptionArea>>& GetAreas() const { return m_areas; }
    const std::map<uint32_t, std::unique_ptr<MapDescriptionLevel>>& GetLevels() const { return m_levels; }
    uint32_t GetNumLevels() const { return uint32_t(m_levels.size()); }
    uint32_t GetAreaCount() const { return uint32_t(m_areas.size()); }
    uint32_t GetNumAreas() const { return GetAreaCount(); }
    bool AreDetailsLoaded() const { return m_detailsLoaded; }

    // The areas and level markers of the stream model, each level in the area of its
    // tile, linked in number order.
    void BuildFromStreamModel(const MapStreamModel& _stream, int32_t _mapId);
    // Every level b gets level b - 1 and b + 1 as neighbours (null when missing).
    void LinkLevels();
    // A level made on demand, for levels the stream model does not list: on the
    // level-blast and challenge-tower maps in an area of its own number (not in the
    // map's table), elsewhere in the area of level 1. An existing level of that
    // number is returned as it is.
    MapDescriptionLevel* CreateLevel(uint32_t _number);
    // Reads "levelInfo.dat" of the folder ({"levelNums": [n...], "gameObjectives":
    // [...], "hardLevels": [...]}, the last two indexed by level number - 1). A
    // missing file changes nothing; a malformed one is logged with its name and
    // key. The details count as loaded either way.
    void LoadLevelsInfo(const std::string& _levelsFolder);
    // Each "level_<n>..." JSON file of the folder with a "gameObjective" of 0 to 5
    // sets level n's objective; other files are passed over.
    void ApplyLevelObjectivesFromFolder(const std::string& _folder);
    void Clear();

private:
    int32_t m_mapId;
    bool m_detailsLoaded = false;
    std::map<uint32_t, std::unique_ptr<MapDescriptionArea>> m_areas;
    // The areas of levels made on demand that have one of their own.
    std::vector<std::unique_ptr<MapDescriptionArea>> m_ownAreas;
    std::map<uint32_t, std::unique_ptr<MapDescriptionLevel>> m_levels;
};

// The static description of the world: which maps, areas and levels exist. It
// holds no player state. Until the map stream model fills it, it holds the maps
// the game always has: an empty main map 1, the event, development, level blast
// and challenge tower maps (5, 6, 7, 9) and the endless map 8 with its one level.
class WorldDataModel {
public:
    WorldDataModel();

    // The map's folder in the content: "map_base" for 1, "unknown_map_<id>" past 9.
    static std::string GetMapFolderName(int32_t _mapId);
    // "locale/EN/world/<folder>/levels/".
    static std::string GetLevelsFolder(int32_t _mapId);

    MapDescription* AddMap(int32_t _mapId);
    // Null for a map the world does not have.
    MapDescription* GetMap(int32_t _mapId) const;
    const std::map<int32_t, std::unique_ptr<MapDescription>>& GetMaps() const { return m_maps; }
    // Every map dropped.
    void Clear() { m_maps.clear(); }
    // Null for an unknown map or level.
    MapDescriptionLevel* GetLevel(int32_t _mapId, uint32_t _number) const;
    MapDescriptionArea* GetArea(int32_t _mapId, uint32_t _areaId) const;
    uint32_t GetNumLevels(int32_t _mapId) const;
    // Levels 1 to _count of the map, outside every area, named "Level <n>"; a number the
    // map has keeps its level.
    void AddNumberedLevels(int32_t _mapId, uint32_t _count);
    // Null for an unknown map; else MapDescription::CreateLevel.
    MapDescriptionLevel* GetOrCreateLevel(int32_t _mapId, uint32_t _number);
    // Map 1 from the stream model, then its level information.
    void BuildFromStreamModel(const MapStreamModel& _stream);
    // The map's "levelInfo.dat"; the map must exist.
    void LoadAllLevelsDetails(int32_t _mapId);
    // Every area of every map without requirement.
    void ClearAreaRequirements();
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
