#pragma once
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Kelvane::Fizzgrove {

class MapDescriptionLevel;
class TQNPlayer;
class WorldProgress;
class WorldDataModel;

// The 64 achievements: an id text reported to the game service and a name under
// which the profile saves it. Three-star achievements by index 1-29, completion
// achievements by index 1-30.
namespace AchievementTable {
// The name of an id; empty for an unknown id.
Engine::String GetName(const Engine::String& _id);
// The id of a name; empty for an unknown name.
Engine::String GetId(const Engine::String& _name);
// Empty for an index without an entry.
Engine::String GetThreeStarId(int32_t _index);
Engine::String GetCompletionId(int32_t _index);
// What a player reads for an id ("Three stars: stage 2"); the id itself for an unknown one.
Engine::String GetTitle(const Engine::String& _id);
} // namespace AchievementTable

// The completed achievement ids, in order of completion, each once. Saved as
// {name: true} per completed achievement.
class Achievements : public ISaveComponent {
public:
    // True when the id was not yet completed.
    bool Complete(const Engine::String& _id);
    bool IsComplete(const Engine::String& _id) const;
    const std::vector<Engine::String>& GetCompleted() const { return m_completed; }

    void Reset() override { m_completed.clear(); }
    void WriteJson(Json::Value& _json) const override;
    // Reset, then the merge.
    void ReadJson(const Json::Value& _json) override;
    // Every known name the copy holds (not null) completes its id.
    void MergeJson(const Json::Value& _other) override;

private:
    std::vector<Engine::String> m_completed;
};

// The five values reported as game-service leaderboard scores: 1 "stars",
// 2 "pigs", 3 "karro_feathers", 4 "skeen_feathers", 5 "flitz_feathers".
class AchievementLeaderboards : public ISaveComponent {
public:
    AchievementLeaderboards() { Reset(); }

    int64_t GetValue(int32_t _key) const;
    void SetValue(int32_t _key, int64_t _value) { m_values[_key] = _value; }
    const std::map<int32_t, int64_t>& GetValues() const { return m_values; }
    // "0001" to "0005" for keys 1-5; empty otherwise.
    static Engine::String GetLeaderboardId(int32_t _key);
    // What a player reads for a leaderboard id ("Stars"); the id itself for an unknown one.
    static Engine::String GetLeaderboardTitle(const Engine::String& _id);

    // Keys 1-5 at 0.
    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;
    // The larger value of each key.
    void MergeJson(const Json::Value& _other) override;

private:
    std::map<int32_t, int64_t> m_values;
};

// The unlock checks over the map-1 progress that a load or merge runs to catch up.
void CheckAreaCompletionAchievements(const WorldProgress& _progress, const WorldDataModel& _world,
                                     TQNPlayer& _player);
void CheckAreaThreeStarAchievements(const WorldProgress& _progress, const WorldDataModel& _world,
                                    TQNPlayer& _player);
// Area 1 counts as two halves (levels 1-15: 1, then 2); area n >= 2 is n + 1.
int32_t GetAchievementAreaIndex(uint32_t _areaId, uint32_t _levelNumber);

// What a won level runs, in this order: the four below. The won level's last level
// of its area (or level 15, the first half of area 1) completes its index.
void OnLevelCompletedForAchievements(const MapDescriptionLevel& _level, TQNPlayer& _player);
// With three stars earned in the level, its area's three-star check.
void OnLevelWonForAchievements(const MapDescriptionLevel& _level, uint32_t _starsEarned, TQNPlayer& _player);
// Unlocks the level's three-star achievement once every level of its area (its half
// of area 1) of map 1 holds three stars.
void CheckAreaThreeStarAchievement(const MapDescriptionLevel& _level, const WorldProgress& _progress,
                                   TQNPlayer& _player);
// Leaderboard key 1: the stars of map 1's areas 1, 2, 3... up to the first it lacks.
void UpdateStarsLeaderboardValue(const WorldDataModel& _world, TQNPlayer& _player);
// Leaderboard key 4: map-1 levels up to the level reached with the special-bird bit 2.
void UpdateFeathersLeaderboardValue(TQNPlayer& _player);

} // namespace Kelvane::Fizzgrove
