#pragma once
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

struct AreaTileInfo;
struct MapTileInfo;
class MapProgress;
class WorldTileCatalogue;

// The gate that closes the top of an area. The map's gate code makes and attaches
// it; the stream model only hands it around.
struct MapGate {
    Engine::String name;
    int32_t state = 0; // 0 untouched, 1 waiting, 2 open
    uint32_t waitSeconds = 0;
    // Zero while the gate's state is not to follow the player's gate progress.
    int32_t enabled = 1;
    // The signed-in player the gate's friend requests were made for.
    Engine::String player;
    // Gold that opens it at once, and how many friends' help opens it.
    uint32_t goldPrice = 0;
    uint32_t friendsRequired = 0;
    uint32_t areaId = 0;
};

// A picture placed on a tile.
struct MapDecoration {
    uint32_t sourceId = 0;
    Engine::Vec2 position{0.0f, 0.0f};
    Engine::Vec2 offset{0.0f, 0.0f};
    Engine::Vec2 scale{1.0f, 1.0f};
    float alpha = 1.0f;
    Engine::String name;
};

// A level marker: the tile it sits on and where.
struct LevelTileInfo {
    static constexpr uint32_t kMarkerImageId = 0xD5719662;

    MapTileInfo* tile = nullptr;
    AreaTileInfo* area = nullptr;
    uint32_t levelNumber = 0;
    uint32_t imageId = kMarkerImageId;
    Engine::Vec2 position{0.0f, 0.0f}; // from the tile centre
    Engine::Vec2 size{82.0f, 80.0f};
    Engine::String name;
};

// One map area and the tiles it covers.
struct AreaTileInfo {
    std::shared_ptr<MapGate> gate;
    uint32_t id = 0;
    uint32_t lastLevel = 0; // 0: no level on its tiles
    Engine::String name;
    std::vector<MapTileInfo*> tiles;
};

// One horizontal strip of the map, 768 x 450 units, tile i centred at (0, -450 i).
struct MapTileInfo {
    AreaTileInfo* area = nullptr;
    int32_t index = 0;
    Engine::Vec2 size{768.0f, 450.0f};
    Engine::Vec2 position{0.0f, 0.0f};
    Engine::String textureName; // the stem of "textures/<n>.png"
    Engine::String packName;    // the content pack of the picture
    std::vector<LevelTileInfo*> levels;
    std::vector<std::unique_ptr<MapDecoration>> decorations;
};

// The static layout of the scrolling world map, read once from "mapStreaming.json":
// the tiles from the bottom up, the areas they belong to and the level markers and
// decorations on them. The tables own their records; the cross-links are plain
// pointers into them. Only the gates attached to the areas change after reading.
//
//   {"bufferWindow": 4, "mapTiles": [
//     {"txt": 10, "AId": 1, "Lvls": {"No": [1, 2], "PX": [-100, 80], "PY": [120, -40]},
//      "Deco": {"SrcH": [3811], "PX": [0], "PY": [0], "SX": [1], "SY": [1]}}, ...]}
class MapStreamModel {
public:
    static constexpr float kTileWidth = 768.0f;
    static constexpr float kTileHeight = 450.0f;

    MapStreamModel() = default;
    MapStreamModel(const MapStreamModel&) = delete;
    MapStreamModel& operator=(const MapStreamModel&) = delete;

    // Reads the file found by the engine's path search. A missing file leaves the
    // model empty; a malformed one is logged with its name and leaves it empty too.
    void Load(const std::string& _path);
    // Reset, then ReadJson.
    void Deserialise(const Json::Value& _root);
    // Every record dropped; bufferWindow back to 4.
    void Reset();
    // Reads the tiles in order. Records the file does not describe well (a tile that
    // is not an object, a "txt" or "AId" that is no number, parallel arrays of
    // different lengths) are logged with the file's name and the key; what is
    // sound is kept.
    void ReadJson(const Json::Value& _root);

    // Null when missing.
    AreaTileInfo* FindAreaTile(uint32_t _areaId) const;
    LevelTileInfo* FindLevelTile(uint32_t _levelNumber) const;
    MapTileInfo* GetTile(uint32_t _index) const;
    static uint32_t GetAreaId(const LevelTileInfo& _level) { return _level.area ? _level.area->id : 0; }
    // The first gate of the areas, by area id, with that name; null when none.
    MapGate* FindGateByName(const Engine::String& _name) const;
    // The largest level number on the map whose content is on the device; every
    // level of the shipped map is.
    int32_t GetLastInstalledLevel() const;
    // The tile above the one holding the last playable level (the smaller of the
    // last installed level and _releasedMax, -1 meaning no release limit): the map
    // scrolls no higher. The last tile when no level is playable or it sits on top.
    MapTileInfo* GetScrollLimitTile(int32_t _releasedMax) const;
    // The same under the current level-release settings.
    MapTileInfo* GetScrollLimitTile() const;
    // Each gate takes the state of the player's gate progress of its area.
    void ApplyGateStates(const MapProgress& _progress);
    // Each gate forgets the player its requests were made for.
    void ResetGates();
    // Every tile's picture pack, by tile index.
    void FillTileCatalogue(WorldTileCatalogue& _catalogue) const;

    MapTileInfo* GetFirstTile() const { return m_firstTile; }
    MapTileInfo* GetLastTile() const { return m_lastTile; }
    int32_t GetBufferWindow() const { return m_bufferWindow; }
    int32_t GetTileCount() const { return m_tileCount; }
    const std::map<uint32_t, std::unique_ptr<MapTileInfo>>& GetTiles() const { return m_tiles; }
    const std::map<uint32_t, std::unique_ptr<AreaTileInfo>>& GetAreas() const { return m_areas; }
    const std::map<uint32_t, std::unique_ptr<LevelTileInfo>>& GetLevels() const { return m_levels; }

private:
    void ReadTile(const Json::Value& _tile, int32_t _index, const Engine::Vec2& _position);
    void ReadLevelMarkers(const Json::Value& _markers, MapTileInfo& _tile);
    void ReadDecorations(const Json::Value& _decorations, MapTileInfo& _tile);
    void LogBadValue(int32_t _tile, const std::string& _key, const std::string& _problem) const;

    std::string m_source = "mapStreaming.json";
    MapTileInfo* m_firstTile = nullptr;
    MapTileInfo* m_lastTile = nullptr;
    int32_t m_bufferWindow = 4;
    int32_t m_tileCount = 0;
    std::map<uint32_t, std::unique_ptr<MapTileInfo>> m_tiles;
    std::map<uint32_t, std::unique_ptr<AreaTileInfo>> m_areas;
    std::map<uint32_t, std::unique_ptr<LevelTileInfo>> m_levels;
};

} // namespace Kelvane::Fizzgrove
