/*
 * Turns the JSON layout of the world map into tables of tiles, areas and level markers, then
 * answers lookups on them and works out how far the map may scroll. Load and Deserialise clear the
 * tables and pass the root to ReadJson, which walks the tile array; ReadTile makes each tile,
 * joins it to its area and then reads its markers and decorations. An area record comes into being
 * when a tile first names it. The tables own these records and link them by plain pointers, so a
 * pointer handed out earlier is invalid after a Reset. Gates are not read here: an area has none
 * until one is attached to it.
 */
#include "source/map/model/MapStreamModel.h"

#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "source/map/model/LevelReleaseManager.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldTileCatalogue.h"

#include <json/value.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace Kelvane::Fizzgrove {

namespace {

// The picture packs: pictures up to 10 ship in the first, 11 to 20 in the second, the rest in the third.
Engine::String PackOfTexture(int32_t _texture)
{
    return _texture >= 21 ? "vorka3" : _texture >= 11 ? "vorka2" : "vorka";
}

// A linear search, so the list keeps its order of insertion, which a set of pointers would lose.
template <typename T>
void AddOnce(std::vector<T*>& _list, T* _item)
{
    if (std::find(_list.begin(), _list.end(), _item) == _list.end())
        _list.push_back(_item);
}

// The member when it is an array, else null (logged when present but of another kind).
const Json::Value* ArrayMember(const Json::Value& _object, const char* _key, bool& _bad)
{
    const Json::Value& value = _object[_key];
    if (value.isArray())
        return &value;
    // The flag is only raised here and not cleared, so one flag can gather the result of several
    // calls. A missing member raises it too.
    _bad = true;
    return nullptr;
}

} // namespace

void MapStreamModel::Load(const std::string& _path)
{
    // Set before anything can fail, because the messages below and LogBadValue name the source.
    // Reset leaves it alone, so after Deserialise the messages still carry the last path given
    // here, or the default name.
    m_source = _path;
    Reset();
    if (!Engine::FileUtils::FileExists(_path)) {
        Engine::LogInfo((_path + ": missing; the world map is empty").c_str());
        return;
    }
    char* text = nullptr;
    size_t size = 0;
    Json::Value root;
    std::string error;
    if (!Engine::FileUtils::ReadTextFile(_path, text, size)) {
        Engine::LogError((_path + ": cannot be read; the world map is empty").c_str());
        return;
    }
    // Takes over the buffer from ReadTextFile, so it is freed on the parse error return as well as
    // at the end.
    std::unique_ptr<char[]> owned(text);
    if (!Engine::FileUtils::ParseJson(text, size, false, root, error) || !root.isObject()) {
        Engine::LogError((_path + ": not a JSON object (" + error + "); the world map is empty").c_str());
        return;
    }
    ReadJson(root);
}

void MapStreamModel::Deserialise(const Json::Value& _root)
{
    Reset();
    ReadJson(_root);
}

void MapStreamModel::Reset()
{
    // Markers, areas and tiles point at each other, but no destructor follows those links, so the
    // tables can be cleared one after another. A gate is shared and outlives its area if someone
    // else still holds it.
    m_levels.clear();
    m_areas.clear();
    m_tiles.clear();
    m_bufferWindow = 4;
    m_tileCount = 0;
    m_firstTile = nullptr;
    m_lastTile = nullptr;
}

void MapStreamModel::LogBadValue(int32_t _tile, const std::string& _key, const std::string& _problem) const
{
    Engine::LogError(
        (m_source + ": tile " + std::to_string(_tile) + " \"" + _key + "\" " + _problem).c_str());
}

// Adds to whatever the tables hold, so callers must Reset first.
void MapStreamModel::ReadJson(const Json::Value& _root)
{
    if (!_root.isObject())
        return;
    const Json::Value& window = _root["bufferWindow"];
    // A missing or non-integer window gives 0, not the 4 that Reset sets.
    m_bufferWindow = window.isInt() ? window.asInt() : 0;
    const Json::Value& tiles = _root["mapTiles"];
    if (!tiles.isArray()) {
        if (!tiles.isNull())
            Engine::LogError((m_source + ": \"mapTiles\" is not an array; the world map is empty").c_str());
        return;
    }
    // Counts array entries, including those ReadTile leaves out, so GetTile can return null for an
    // index below the count.
    m_tileCount = int32_t(tiles.size());
    Engine::Vec2 position(0.0f, -0.0f);
    for (Json::ArrayIndex i = 0; i < tiles.size(); ++i) {
        ReadTile(tiles[i], int32_t(i), position);
        // Moves on even when the tile was left out, which keeps position and index in step: entry
        // 2 sits at y = -900 whether or not entry 1 was sound.
        position.y -= kTileHeight;
    }
    m_firstTile = m_tiles.empty() ? nullptr : m_tiles.begin()->second.get();
    const auto last = m_tiles.lower_bound(uint32_t(std::max(m_tileCount - 1, 0)));
    m_lastTile = last == m_tiles.end() ? nullptr : last->second.get();
}

void MapStreamModel::ReadTile(const Json::Value& _tile, int32_t _index, const Engine::Vec2& _position)
{
    if (!_tile.isObject()) {
        LogBadValue(_index, "mapTiles", "is not an object; the tile is left out");
        return;
    }
    const Json::Value& texture = _tile["txt"];
    const Json::Value& areaId = _tile["AId"];
    if (!texture.isInt() || !areaId.isUInt()) {
        LogBadValue(_index, texture.isInt() ? "AId" : "txt", "is not a whole number; the tile is left out");
        return;
    }
    // The stem of "textures/<n>.png" is the decimal text of n.
    const int32_t number = texture.asInt();
    auto tile = std::make_unique<MapTileInfo>();
    tile->index = _index;
    tile->position = _position;
    tile->textureName = std::to_string(number).c_str();
    tile->packName = PackOfTexture(number);
    // The map takes the pointer, not the record itself, so the address of info stays valid while
    // further tiles are added.
    auto [at, added] = m_tiles.emplace(uint32_t(_index), std::move(tile));
    MapTileInfo& info = *at->second;

    // The lookup inserts a null pointer for a new id, which is filled at once. The area is named
    // after the first tile that mentions it: if tiles 3 and 4 share an id, the area is "Tile 3"
    // and lists both.
    auto& area = m_areas[areaId.asUInt()];
    if (!area) {
        area = std::make_unique<AreaTileInfo>();
        area->id = areaId.asUInt();
        area->name = ("Tile " + std::to_string(_index)).c_str();
    }
    AddOnce(area->tiles, &info);
    // Must come before the markers are read, since ReadLevelMarkers copies this link and updates
    // the area's lastLevel through it.
    info.area = area.get();

    if (!_tile["Lvls"].isNull())
        ReadLevelMarkers(_tile["Lvls"], info);
    if (!_tile["Deco"].isNull())
        ReadDecorations(_tile["Deco"], info);
}

void MapStreamModel::ReadLevelMarkers(const Json::Value& _markers, MapTileInfo& _tile)
{
    bool bad = !_markers.isObject();
    const Json::Value* numbers = bad ? nullptr : ArrayMember(_markers, "No", bad);
    const Json::Value* xs = bad ? nullptr : ArrayMember(_markers, "PX", bad);
    const Json::Value* ys = bad ? nullptr : ArrayMember(_markers, "PY", bad);
    if (bad) {
        LogBadValue(_tile.index, "Lvls", "is not an object of the arrays \"No\", \"PX\" and \"PY\"; no levels read");
        return;
    }
    // The shortest array decides, so no index below runs past an end: three numbers with two x
    // values give two markers.
    const Json::ArrayIndex count = std::min({numbers->size(), xs->size(), ys->size()});
    if (count != numbers->size() || count != xs->size())
        LogBadValue(_tile.index, "Lvls", "has arrays of different lengths; the first " + std::to_string(count)
                                             + " markers are read");
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        const Json::Value& number = (*numbers)[i];
        const Json::Value& x = (*xs)[i];
        const Json::Value& y = (*ys)[i];
        if (!number.isUInt() || !x.isNumeric() || !y.isNumeric()) {
            LogBadValue(_tile.index, "Lvls", "marker " + std::to_string(i) + " is not numbers; it is left out");
            continue;
        }
        // Inserts a null entry for a new number, so the type check has to come first; a skipped
        // marker would otherwise leave a null record in the table. A repeat on the same tile is
        // dropped without a message.
        auto& level = m_levels[number.asUInt()];
        if (level) {
            if (level->tile != &_tile)
                LogBadValue(_tile.index, "Lvls", "lists level " + std::to_string(number.asUInt())
                                                     + ", which an earlier tile holds; the first marker is kept");
            continue;
        }
        level = std::make_unique<LevelTileInfo>();
        level->tile = &_tile;
        level->area = _tile.area;
        level->levelNumber = number.asUInt();
        level->position = Engine::Vec2(x.asFloat(), y.asFloat());
        level->name = ("Level " + std::to_string(level->levelNumber)).c_str();
        AddOnce(_tile.levels, level.get());
        // An area can span several tiles, so this keeps the maximum over all of them, whatever
        // order the numbers come in.
        _tile.area->lastLevel = std::max(_tile.area->lastLevel, level->levelNumber);
    }
}

void MapStreamModel::ReadDecorations(const Json::Value& _decorations, MapTileInfo& _tile)
{
    static constexpr const char* kKeys[] = {"SrcH", "PX", "PY", "SX", "SY"};
    bool bad = !_decorations.isObject();
    const Json::Value* arrays[5] = {};
    // Stops at the first bad member. Later slots then stay null, but the return below comes before
    // any use of them.
    for (size_t k = 0; k < 5 && !bad; ++k)
        arrays[k] = ArrayMember(_decorations, kKeys[k], bad);
    if (bad) {
        LogBadValue(_tile.index, "Deco", "is not an object of the arrays \"SrcH\", \"PX\", \"PY\", \"SX\" and \"SY\"");
        return;
    }
    // Starts at the largest value so that the first array's size replaces it.
    Json::ArrayIndex count = std::numeric_limits<Json::ArrayIndex>::max();
    for (const Json::Value* array : arrays)
        count = std::min(count, array->size());
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        const Json::Value& source = (*arrays[0])[i];
        bool numbers = source.isUInt();
        for (size_t k = 1; k < 5; ++k)
            numbers = numbers && (*arrays[k])[i].isNumeric();
        if (!numbers) {
            LogBadValue(_tile.index, "Deco", "entry " + std::to_string(i) + " is not numbers; it is left out");
            continue;
        }
        auto decoration = std::make_unique<MapDecoration>();
        decoration->sourceId = source.asUInt();
        decoration->position = Engine::Vec2((*arrays[1])[i].asFloat(), (*arrays[2])[i].asFloat());
        decoration->scale = Engine::Vec2((*arrays[3])[i].asFloat(), (*arrays[4])[i].asFloat());
        _tile.decorations.push_back(std::move(decoration));
    }
}

AreaTileInfo* MapStreamModel::FindAreaTile(uint32_t _areaId) const
{
    const auto found = m_areas.find(_areaId);
    return found == m_areas.end() ? nullptr : found->second.get();
}

LevelTileInfo* MapStreamModel::FindLevelTile(uint32_t _levelNumber) const
{
    const auto found = m_levels.find(_levelNumber);
    return found == m_levels.end() ? nullptr : found->second.get();
}

MapTileInfo* MapStreamModel::GetTile(uint32_t _index) const
{
    const auto found = m_tiles.find(_index);
    return found == m_tiles.end() ? nullptr : found->second.get();
}

MapGate* MapStreamModel::FindGateByName(const Engine::String& _name) const
{
    for (const auto& [id, area] : m_areas)
        if (area->gate && area->gate->name == _name)
            return area->gate.get();
    return nullptr;
}

// The map is ordered by level number, so its last key is the largest.
int32_t MapStreamModel::GetLastInstalledLevel() const
{
    return m_levels.empty() ? 0 : int32_t(m_levels.rbegin()->first);
}

MapTileInfo* MapStreamModel::GetScrollLimitTile(int32_t _releasedMax) const
{
    int32_t playable = GetLastInstalledLevel();
    if (_releasedMax != -1)
        playable = std::min(playable, _releasedMax);
    // Reached with no levels, or with a release limit such as 0; the scroll is then not held back.
    if (playable < 1)
        return m_lastTile;
    const uint32_t last = uint32_t(playable);
    // Goes from the highest index down, with f one above the tile's index. If level 25 is the last
    // playable one and tile 4 holds levels 21 to 28, the match comes at f = 5 and GetTile(5), the
    // tile above, is the limit.
    for (int32_t f = m_tileCount; f >= 1; --f) {
        const MapTileInfo* tile = GetTile(uint32_t(f - 1));
        if (!tile)
            continue;
        // With these starting values a tile without levels cannot match, as its largest stays 0
        // and last is at least 1.
        uint32_t smallest = 2147483647;
        uint32_t largest = 0;
        for (const LevelTileInfo* level : tile->levels) {
            smallest = std::min(smallest, level->levelNumber);
            largest = std::max(largest, level->levelNumber);
        }
        // Tests the range, not membership, so a number missing between a tile's smallest and
        // largest level still finds that tile.
        if (smallest <= last && last <= largest)
            return f < m_tileCount ? GetTile(uint32_t(f)) : m_lastTile;
    }
    return m_lastTile;
}

MapTileInfo* MapStreamModel::GetScrollLimitTile() const
{
    return GetScrollLimitTile(LevelReleaseManager::GetInstance()->GetMaxLevel());
}

void MapStreamModel::ApplyGateStates(const MapProgress& _progress)
{
    // Walks the player's records, not the gates, so a gate whose area has no record yet keeps its
    // state. The player may also have a record for an area that is not on this map, hence the null
    // check.
    for (const auto& [id, record] : _progress.GetAreas()) {
        const AreaTileInfo* area = FindAreaTile(id);
        if (area && area->gate)
            area->gate->state = record->gate.state;
    }
}

// Clears only the player; the gate's state and its other fields stay as they are.
void MapStreamModel::ResetGates()
{
    for (const auto& [id, area] : m_areas)
        if (area->gate && !area->gate->player.IsEmpty())
            area->gate->player = Engine::String();
}

void MapStreamModel::FillTileCatalogue(WorldTileCatalogue& _catalogue) const
{
    // Goes by the table, so an entry left out while reading sets no pack for its index.
    for (const auto& [index, tile] : m_tiles)
        _catalogue.SetTilePack(int32_t(index), tile->packName.CStr());
}

} // namespace Kelvane::Fizzgrove
