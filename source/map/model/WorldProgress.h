#pragma once
#include "engine/Signals/Signal.h"
#include "source/map/model/MapProgress.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Kelvane::Fizzgrove {

class LevelLeaderboardSubmission;
class MapDescriptionLevel;
class MapStreamModel;
class WorldDataModel;

// What the progress tree asks of the world's owner above it, which sets itself as
// the owner when it starts. Without one, levels unlock quietly and the map has no
// gates.
class IWorldProgressOwner {
public:
    virtual ~IWorldProgressOwner() = default;
    // Null when the world has no stream model.
    virtual const MapStreamModel* GetStreamModel() const = 0;
    // Unlocks the level and tells whoever listens.
    virtual void UnlockLevel(int32_t _mapId, uint32_t _level) = 0;
    // The level-blast event's best score.
    virtual uint32_t GetLevelBlastBestScore() const = 0;
    // The map's gates take the states of the player's gate progress just read or merged.
    virtual void ApplyGateStates(const MapProgress& _progress) = 0;
};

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
    ~WorldProgress() override;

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

    // The level-blast best score for a level-blast level, else the level's best score.
    uint32_t GetLevelHighScore(const MapDescriptionLevel& _level) const;
    void SetBought(int32_t _mapId, uint32_t _level, bool _bought);
    bool IsBought(int32_t _mapId, uint32_t _level) const;
    uint32_t IncrementConsecutiveLosses(int32_t _mapId, uint32_t _level);
    bool HasAllSpecialBirdFlags(int32_t _mapId, uint32_t _level, uint32_t _bits) const;
    // Levels 1 to the level reached holding all of the bits.
    uint32_t CountLevelsWithBirdFlags(int32_t _mapId, uint32_t _bits) const;
    // Over the area's levels in the world data model.
    uint32_t GetAreaStars(int32_t _mapId, uint32_t _areaId) const;
    uint32_t GetAreaLevelCount(int32_t _mapId, uint32_t _areaId) const;
    // Every level of the area completed (true for an area without levels, false for an unknown one).
    bool IsAreaCompleted(int32_t _mapId, uint32_t _areaId) const;
    bool IsAreaNotOpen(int32_t _mapId, uint32_t _areaId) const { return GetAreaStatus(_mapId, _areaId) != 2; }
    // 0 when none of the area's levels is unlocked.
    uint32_t GetHighestUnlockedLevelInArea(int32_t _mapId, uint32_t _areaId) const;
    // The largest area id reached or open; 0 when none.
    uint32_t GetHighestReachedArea(int32_t _mapId) const;
    // The area's required level is completed (true without one; false for an unknown map or area).
    bool IsAreaRequirementDone(int32_t _mapId, uint32_t _areaId) const;
    // 0 its required level is not done, 1 it waits for stars, 2 it may open.
    int32_t GetAreaUnlockState(int32_t _mapId, uint32_t _areaId) const;
    // The notification flags become 0, or keep only bit 0 when _clear is false.
    void ClearAreaNotification(int32_t _mapId, uint32_t _areaId, bool _clear);
    void ClearLevelNotification(int32_t _mapId, uint32_t _level, bool _clear);
    // What follows a completed level: 0 nothing, 1 the next level unlocked, 2 the
    // next level unlocked and it opens the next area, 3 the player stands at the
    // area's gate, 4 the next level's content is not installed.
    int32_t UpdateLevelRecord(const MapDescriptionLevel& _level);
    // When the player is signed in, the score goes to the level-blast level's leaderboard.
    void SubmitLevelBlastScore(const MapDescriptionLevel& _level, uint32_t _score);
    // An area pack became installed: when map 1's level reached is completed and the level
    // after it waited for that content, what follows it is decided again, and a result other
    // than 0 is kept as a read's is, for the map to show.
    void OnAreaContentInstalled();
    // The gate result of the last read, or of the last decision taken again since.
    int32_t GetLastGateResult() const { return m_lastGateResult; }
    void SetLastGateResult(int32_t _result) { m_lastGateResult = _result; }
    // The gate result of the last merge.
    int32_t GetMergeGateResult() const { return m_mergeGateResult; }

    static IWorldProgressOwner* s_owner;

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
    // UpdateLevelRecord of map 1's level reached when it is completed.
    int32_t CheckGate();

    const WorldDataModel& m_world;
    int32_t m_lastGateResult = 0;
    int32_t m_mergeGateResult = 0;
    bool m_levelScreenFlag = true;
    LevelPosition m_position;
    std::map<int32_t, std::unique_ptr<MapProgress>> m_maps;
    std::unique_ptr<LevelLeaderboardSubmission> m_blastSubmission;
};

} // namespace Kelvane::Fizzgrove
