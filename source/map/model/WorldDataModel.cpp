/*
 * Builds and answers for the static tree of maps, areas and levels that the rest of the game looks
 * up by number. A map owns its areas and levels in two tables, while levels and areas point at
 * each other with plain pointers, so those pointers last no longer than the map's tables. Data
 * arrives in layers: the constructor makes the fixed maps, the stream model fills the main map,
 * then JSON files set objectives and hard flags on levels that already exist. Remote settings come
 * last, because they look up areas and levels that must be there to receive or serve as unlock
 * requirements.
 */
#include "source/map/model/WorldDataModel.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "source/map/model/LevelReleaseManager.h"
#include "source/map/model/MapStreamModel.h"

#include <json/value.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// The position in the list is the map id, so the order must not change: id 1 gives "map_base" and
// id 9 gives "map_challenge_tower".
constexpr std::array<const char*, 10> kMapFolders = {"(none)",          "map_base",     "map_ext_1",
                                                     "map_ext_2",       "map_ext_hauntedhill",
                                                     "map_event",       "map_development",
                                                     "map_level_blast", "map_infinite", "map_challenge_tower"};
// Upper bound for objectives read from single level files; a larger value there leaves the level's
// objective as it was.
constexpr int32_t kHighestObjective = 5;
// Gives GetAreaLevels something with static lifetime to refer to when the area is unknown.
const std::vector<MapDescriptionLevel*> kNoLevels;

// The number between the first "_" and the next "." of a file name, by decimal
// string-to-integer rules (0 when no digits lead).
uint32_t LevelNumberOfFileName(const std::string& _name)
{
    // For "level_12.json" the underscore is at 5 and the dot at 8, so two characters from position
    // 6 are taken: "12". For "level_12_b.json" the piece is "12_b" and the conversion stops at 12.
    // Without a dot the length is huge and substr cuts it at the end of the name.
    const size_t underscore = _name.find('_');
    if (underscore == std::string::npos)
        return 0;
    return uint32_t(std::strtoul(_name.substr(underscore + 1, _name.find('.', underscore) - underscore - 1).c_str(),
                                 nullptr, 10));
}

} // namespace

uint32_t MapDescriptionLevel::GetAreaId() const
{
    return m_area ? m_area->GetAreaId() : 0;
}

// The stored flag alone does not decide: the release manager is asked on each call, so the answer
// can change while the level stays the same.
bool MapDescriptionLevel::IsHardLevel() const
{
    return m_hardLevel && LevelReleaseManager::GetInstance()->ShowHardLevels();
}

// The area stores the pointer without owning it, and it does not look for duplicates: adding a
// level twice lists it twice. The level must not be null.
void MapDescriptionArea::AddLevel(MapDescriptionLevel* _level)
{
    _level->SetArea(this);
    // Finds the first level whose number is not lower and inserts before it: with 3 and 7 present,
    // 5 goes in front of 7. GetFirstLevel and GetLastLevel rely on this order, as they just take
    // the two ends.
    const auto at = std::lower_bound(m_levels.begin(), m_levels.end(), _level,
                                     [](const auto* _a, const auto* _b) { return _a->GetNumber() < _b->GetNumber(); });
    m_levels.insert(at, _level);
}

MapDescriptionArea* MapDescription::AddArea(uint32_t _areaId, const Engine::String& _name)
{
    // The lookup itself creates an empty slot for a new id, which is filled at once; an existing
    // area keeps its name and ignores _name.
    auto& area = m_areas[_areaId];
    if (!area)
        area = std::make_unique<MapDescriptionArea>(_areaId, _name);
    return area.get();
}

MapDescriptionLevel* MapDescription::AddLevel(uint32_t _number, uint32_t _areaId, const Engine::String& _name)
{
    auto& level = m_levels[_number];
    // An existing level is returned untouched, even when _areaId or _name differ from what it has.
    if (!level) {
        MapDescriptionArea* area = _areaId != 0 ? AddArea(_areaId) : nullptr;
        level = std::make_unique<MapDescriptionLevel>(m_mapId, _number, area, _name);
        // Both directions have to be set: the constructor gave the level its area, and this puts
        // the level in the area's list.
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

// Skips gaps in the numbering: with levels 1, 2 and 5, the one after 2 is 5. The neighbour set by
// LinkLevels would be null there, since it looks for exactly 3.
MapDescriptionLevel* MapDescription::GetNextLevel(const MapDescriptionLevel& _level) const
{
    const auto next = m_levels.upper_bound(_level.GetNumber());
    return next == m_levels.end() ? nullptr : next->second.get();
}

MapDescriptionArea* MapDescription::GetAreaOfLevel(uint32_t _number) const
{
    const MapDescriptionLevel* level = GetLevel(_number);
    return level ? level->GetArea() : nullptr;
}

const std::vector<MapDescriptionLevel*>& MapDescription::GetAreaLevels(uint32_t _areaId) const
{
    const MapDescriptionArea* area = GetArea(_areaId);
    return area ? area->GetLevels() : kNoLevels;
}

void MapDescription::BuildFromStreamModel(const MapStreamModel& _stream, int32_t _mapId)
{
    m_mapId = _mapId;
    // Areas go in before the levels, because the loop below finds a level's area by looking it up
    // in this table.
    for (const auto& [id, area] : _stream.GetAreas())
        AddArea(id, area->name);
    for (const auto& [number, marker] : _stream.GetLevels()) {
        auto& level = m_levels[number];
        // A level that is already in the table keeps its name and area; it still takes part in the
        // linking below.
        if (level)
            continue;
        level = std::make_unique<MapDescriptionLevel>(_mapId, number, nullptr, marker->name);
        // A marker whose area is not in the table gives a level outside every area.
        if (MapDescriptionArea* area = GetArea(MapStreamModel::GetAreaId(*marker)))
            area->AddLevel(level.get());
    }
    // Linking waits until the table is complete, as a level's successor may be inserted after it.
    LinkLevels();
}

void MapDescription::LinkLevels()
{
    // Starting at 2 keeps level 1 from getting a level 0 as its predecessor and keeps number 0
    // from wrapping around in the subtraction.
    for (const auto& [number, level] : m_levels)
        level->SetNeighbours(number >= 2 ? GetLevel(number - 1) : nullptr, GetLevel(number + 1));
}

// The new level gets its area pointer but is not put in that area's list, so GetAreaLevels and
// GetLastLevel do not see it. It has no neighbours either until LinkLevels runs.
MapDescriptionLevel* MapDescription::CreateLevel(uint32_t _number)
{
    auto& level = m_levels[_number];
    if (level)
        return level.get();
    level = std::make_unique<MapDescriptionLevel>(m_mapId, _number, nullptr);
    level->SetGameObjective(0);
    if (m_mapId == kLevelBlastMapId || m_mapId == kChallengeTowerMapId) {
        // An area of its own, kept with the level rather than in the map's table.
        m_ownAreas.push_back(std::make_unique<MapDescriptionArea>(_number, "new area"));
        level->SetArea(m_ownAreas.back().get());
    } else if (const MapDescriptionLevel* first = GetLevel(1); first && first != level.get()) {
        level->SetArea(first->GetArea());
    }
    return level.get();
}

void MapDescription::LoadLevelsInfo(const std::string& _levelsFolder)
{
    // Set ahead of the early returns, so a missing or malformed file also counts as loaded.
    m_detailsLoaded = true;
    const std::string path = _levelsFolder + "levelInfo.dat";
    if (!Engine::FileUtils::FileExists(path))
        return;
    Json::Value info;
    if (!Engine::FileUtils::LoadJsonFile(path, info))
        return; // logged by the reader
    // A root that is not an object is turned into null here, so it ends in the same logged return
    // as a wrong "levelNums". Past that return the root is known to be an object and can be
    // indexed by key.
    const Json::Value& numbers = info.isObject() ? info["levelNums"] : Json::Value::nullSingleton();
    if (!numbers.isArray()) {
        Engine::LogError((path + ": \"levelNums\" is not an array; no level information applied").c_str());
        return;
    }
    const Json::Value& objectives = info["gameObjectives"];
    const Json::Value& hard = info["hardLevels"];
    for (const Json::Value& number : numbers) {
        // Zero has to be refused because the index below is the number minus 1, which would wrap
        // around.
        if (!number.isUInt() || number.asUInt() == 0) {
            Engine::LogError((path + ": \"levelNums\" holds a value that is not a level number; it is passed over").c_str());
            continue;
        }
        MapDescriptionLevel* level = GetLevel(number.asUInt());
        if (!level)
            continue;
        // Both lists are indexed by level number - 1, not by the position in "levelNums".
        const Json::ArrayIndex at = number.asUInt() - 1;
        // A list that is absent or too short gives null, and the level then gets objective 0 or
        // not hard. With "levelNums" [3], the values at index 2 are used, and a "gameObjectives"
        // of two entries leaves level 3 with objective 0.
        const Json::Value& objective = objectives.isArray() && at < objectives.size() ? objectives[at]
                                                                                       : Json::Value::nullSingleton();
        const Json::Value& hardFlag = hard.isArray() && at < hard.size() ? hard[at] : Json::Value::nullSingleton();
        level->SetGameObjective(objective.isInt() ? objective.asInt() : 0);
        level->SetHardLevel(hardFlag.isBool() && hardFlag.asBool());
    }
}

void MapDescription::ApplyLevelObjectivesFromFolder(const std::string& _folder)
{
    std::vector<std::string> paths;
    if (!Engine::FileUtils::ListDirectory(_folder, paths))
        return;
    for (const std::string& path : paths) {
        // When the path has no slash, find_last_of gives npos and adding 1 wraps to 0, so the
        // whole path is taken as the name.
        const std::string name = path.substr(path.find_last_of('/') + 1);
        if (name.find("level_") == std::string::npos)
            continue;
        MapDescriptionLevel* level = GetLevel(LevelNumberOfFileName(name));
        Json::Value file;
        // The level is tested first, so a file for a level the map lacks is not even read.
        if (!level || !Engine::FileUtils::LoadJsonFile(path, file) || !file.isObject())
            continue;
        const Json::Value& objective = file["gameObjective"];
        if (objective.isInt() && objective.asInt() >= 0 && objective.asInt() <= kHighestObjective)
            level->SetGameObjective(objective.asInt());
    }
}

bool MapDescriptionLevel::LoadDetailsFromFile(const std::string& _path)
{
    m_detailsPath = _path;
    Json::Value file;
    if (!Engine::FileUtils::LoadJsonFile(_path, file) || !file.isObject()) {
        Engine::LogError(("level " + std::to_string(m_number) + " of map " + std::to_string(m_mapId) + ": "
                          + _path + " is missing or not a JSON object")
                             .c_str());
        return false;
    }
    const Json::Value& objective = file["gameObjective"];
    // The type test must come before asInt, which fails on values that cannot be converted, such
    // as an array. A bad objective is logged but the method still returns true, since the file
    // itself was read.
    if (objective.isInt() && objective.asInt() >= 0 && objective.asInt() <= kHighestObjective)
        m_gameObjective = objective.asInt();
    else
        Engine::LogError(("level file " + _path + ": \"gameObjective\" is not 0-5; the level keeps "
                          + std::to_string(m_gameObjective))
                             .c_str());
    return true;
}

// Destroys the levels and areas, so pointers handed out earlier, including those in area
// requirements, must not be used afterwards.
void MapDescription::Clear()
{
    m_levels.clear();
    m_ownAreas.clear();
    m_areas.clear();
}

std::string WorldDataModel::GetMapFolderName(int32_t _mapId)
{
    // The sign is tested before the cast, which would turn a negative id into a huge index. Id 12
    // gives "unknown_map_12".
    if (_mapId >= 0 && size_t(_mapId) < kMapFolders.size())
        return kMapFolders[size_t(_mapId)];
    return "unknown_map_" + std::to_string(_mapId);
}

// The trailing slash is needed: LoadLevelsInfo appends the file name directly.
std::string WorldDataModel::GetLevelsFolder(int32_t _mapId)
{
    return "locale/EN/world/" + GetMapFolderName(_mapId) + "/levels/";
}

WorldDataModel::WorldDataModel()
{
    for (int32_t mapId : {kMainMapId, 6, 5, kLevelBlastMapId, kChallengeTowerMapId})
        AddMap(mapId);
    // The map has to exist first, as AddNumberedLevels does nothing for an unknown map.
    AddMap(kInfiniteMapId);
    AddNumberedLevels(kInfiniteMapId, 1);
}

void WorldDataModel::AddNumberedLevels(int32_t _mapId, uint32_t _count)
{
    MapDescription* map = GetMap(_mapId);
    for (uint32_t number = 1; map != nullptr && number <= _count; ++number)
        map->AddLevel(number, 0, ("Level " + std::to_string(number)).c_str());
}

MapDescriptionLevel* WorldDataModel::GetLevel(int32_t _mapId, uint32_t _number) const
{
    const MapDescription* map = GetMap(_mapId);
    return map ? map->GetLevel(_number) : nullptr;
}

MapDescriptionArea* WorldDataModel::GetArea(int32_t _mapId, uint32_t _areaId) const
{
    const MapDescription* map = GetMap(_mapId);
    return map ? map->GetArea(_areaId) : nullptr;
}

uint32_t WorldDataModel::GetNumLevels(int32_t _mapId) const
{
    const MapDescription* map = GetMap(_mapId);
    return map ? map->GetNumLevels() : 0;
}

MapDescriptionLevel* WorldDataModel::GetOrCreateLevel(int32_t _mapId, uint32_t _number)
{
    MapDescription* map = GetMap(_mapId);
    return map ? map->CreateLevel(_number) : nullptr;
}

void WorldDataModel::BuildFromStreamModel(const MapStreamModel& _stream)
{
    if (MapDescription* map = GetMap(kMainMapId)) {
        map->BuildFromStreamModel(_stream, kMainMapId);
        // Must follow the build, since the level information is applied to existing levels and
        // does not create new ones.
        LoadAllLevelsDetails(kMainMapId);
    }
}

void WorldDataModel::LoadAllLevelsDetails(int32_t _mapId)
{
    MapDescription* map = GetMap(_mapId);
    // The pointer is used right after this, so callers must have added the map.
    KELVANE_ASSERT(map != nullptr, "source/map/model/WorldDataModel");
    map->LoadLevelsInfo(GetLevelsFolder(_mapId));
}

void WorldDataModel::ClearAreaRequirements()
{
    for (const auto& [mapId, map] : m_maps)
        for (const auto& [id, area] : map->GetAreas())
            area->GetRequirement().Clear();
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
    // The conversion test keeps asUInt from failing on a string, an object or a negative number;
    // those read as 0. _object must be a JSON object or null.
    return value.isConvertibleTo(Json::uintValue) && !value.isNull() ? value.asUInt() : 0;
}

MapDescriptionLevel* LastLevel(const MapDescriptionArea* _area)
{
    return _area && !_area->GetLevels().empty() ? _area->GetLevels().back() : nullptr;
}

} // namespace

void WorldDataModel::ApplyRemoteMapSettings(const Json::Value& _settings)
{
    // Runs before any early return, so old requirements never survive a new settings tree, on the
    // other maps as well.
    ClearAreaRequirements();
    MapDescription* map = GetMap(kMainMapId);
    // "maps" of another kind than an object counts as absent.
    const Json::Value& maps = _settings.isObject() ? _settings["maps"] : Json::Value::nullSingleton();
    if (!map || !maps.isObject())
        return;
    const Json::Value& base = maps["map_base"];
    const Json::Value& areas = base.isObject() ? base["area"] : Json::Value::nullSingleton();
    if (areas.isObject()) {
        for (const std::string& name : areas.getMemberNames()) {
            // Member names are area ids in decimal; a name with no leading digits becomes 0 and is
            // passed over.
            const uint32_t id = uint32_t(std::strtoul(name.c_str(), nullptr, 10));
            MapDescriptionArea* area = id != 0 ? map->GetArea(id) : nullptr;
            const Json::Value& entry = areas[name];
            if (!area || !entry.isObject())
                continue;
            AreaUnlockRequirement& requirement = area->GetRequirement();
            // Set before the level is looked at, so area 1 and entries without a "level" still get
            // their stars and gold.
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
            // A null here is not final: the loop below fills in the default for it.
            requirement.SetRequiredLevel(required);
        }
    }
    // Second pass, after the explicit entries, so it fills gaps without overriding them. Area 4
    // without a required level gets the last level of area 3; if area 3 is missing or has no
    // levels, LastLevel gives null and area 4 stays without one.
    for (const auto& [id, area] : map->GetAreas()) {
        AreaUnlockRequirement& requirement = area->GetRequirement();
        if (id == 1 || requirement.GetRequiredLevel())
            continue;
        requirement.SetRequiredLevel(LastLevel(map->GetArea(id == 0 ? map->GetAreaCount() : id - 1)));
    }
}

} // namespace Kelvane::Fizzgrove
