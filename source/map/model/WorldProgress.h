#pragma once
#include "engine/Signals/Signal.h"
#include "source/map/model/MapProgress.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Kelvane::Fizzgrove {

class WorldDataModel;

// The level a player stands at.
struct LevelPosition {
    int32_t mapId = 0;
    int32_t areaId = 0;
    int32_t levelNumber = 0;

    bool operator==(const LevelPosition&) const = default;
};

// The player's record of the world: one MapProgress per map, and where the
// player stands. A save record of the profile, which owns it; the world data
// model it is built over outlives it.
class WorldProgress : public ISaveComponent {
public:
    explicit WorldProgress(const WorldDataModel& _world);

    // The highest level at or below _level that the map has (going down while
    // above 1) becomes the position; unchanged when the map has none.
    void SetHighestAvailable(int32_t _mapId, int32_t _level);
    const LevelPosition& GetPosition() const { return m_position; }
    int32_t GetCurrentMapId() const { return m_position.mapId; }

    // Null for a map without progress.
    MapProgress* GetMapProgress(int32_t _mapId) const;
    // False when the map or that level's record is missing.
    bool SetCurrentLevel(int32_t _mapId, int32_t _level);
    // The highest unlocked level of the map, at least 1; 0 without progress.
    uint32_t GetLevelReached(int32_t _mapId) const;
    // Map-level operations answer 0 or false for a map without progress.
    bool IsLevelLocked(int32_t _mapId, uint32_t _level) const;
    void SetLevelLocked(int32_t _mapId, uint32_t _level, bool _locked);
    bool IsLevelCompleted(int32_t _mapId, uint32_t _level) const;
    bool SetStars(int32_t _mapId, uint32_t _level, uint32_t _stars);
    uint32_t GetStars(int32_t _mapId, uint32_t _level) const;
    uint32_t GetLevelStars(int32_t _mapId, uint32_t _level) const { return GetStars(_mapId, _level); }
    bool SetScore(int32_t _mapId, uint32_t _level, uint32_t _score);
    uint32_t GetScore(int32_t _mapId, uint32_t _level) const;
    void AddSpecialBirdFlags(int32_t _mapId, uint32_t _level, uint32_t _bits);
    bool HasSpecialBirdFlags(int32_t _mapId, uint32_t _level) const;
    // Levels 1 to the level reached with any special-bird bit.
    uint32_t CountSpecialBirdLevels(int32_t _mapId) const;
    uint32_t GetMapStars(int32_t _mapId) const;
    uint32_t GetTotalStars() const;
    int32_t GetAreaStatus(int32_t _mapId, uint32_t _areaId) const;
    void SetAreaStatus(int32_t _mapId, uint32_t _areaId, int32_t _status);
    // Whether a merged cloud copy may move the position (true at start).
    void SetMergeMovesPosition(bool _moves) { m_levelScreenFlag = _moves; }

    // Announces stat ids of the profile's stat-changed channel (stars rose, first bird bit).
    Crosslane_Legacy::Signal1<int32_t> statChanged;

    // One fresh MapProgress per map of the world; the player at level 1 of map 1.
    void Reset() override;
    // {"currentMapId", "maps": [map progress...]}.
    void WriteJson(Json::Value& _json) const override;
    // The maps, then the position, then area 1 and level 1 of map 1 open.
    void ReadJson(const Json::Value& _json) override;
    // Each map of the copy into the map of the same id; the position moves to the
    // copy's when allowed and further on.
    void MergeJson(const Json::Value& _other) override;

private:
    const WorldDataModel& m_world;
    bool m_levelScreenFlag = true;
    LevelPosition m_position;
    std::map<int32_t, std::unique_ptr<MapProgress>> m_maps;
};

} // namespace Kelvane::Fizzgrove
