#pragma once
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/ISaveComponent.h"
#include "source/TQNUsers/Save/SaveJson.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class LevelLeaderboardSubmission;
class MapDescription;
class MapProgress;
class WorldProgress;

// What the player has put towards opening an area's gate, and the friends asked
// to help.
class GateProgress : public ISaveComponent {
public:
    uint32_t usedFriends = 0;
    uint32_t usedStars = 0;
    uint32_t usedKeys = 0;
    uint32_t usedCash = 0;
    bool unlocked = false;
    int32_t state = 0; // 0 untouched, 1 waiting, 2 open
    uint32_t unlockTimestamp = 0;
    bool sentLives[3] = {false, false, false};
    Engine::String fbIdOne;
    Engine::String fbIdTwo;
    Engine::String fbIdThree;

    // False for an empty id.
    bool HasFriend(const Engine::String& _id) const;
    bool HasHelper(const Engine::String& _id) const { return HasFriend(_id); }
    // False for a slot above 2.
    bool HasSentLife(uint32_t _slot) const { return _slot <= 2 && sentLives[_slot]; }

    bool operator==(const GateProgress& _other) const;

    void Reset() override { *this = GateProgress(); }
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;
    // Whatever either copy put towards the gate counts: the larger amounts and
    // state, an unlock on either side, every life sent, the helpers this copy lacks.
    void MergeJson(const Json::Value& _other) override;
};

// The player's record of one level: best score, stars and counts.
class LevelProgress : public ISaveComponent {
public:
    using ScoreCallback = std::function<void(LevelProgress&)>;

    LevelProgress(MapProgress* _owner, uint32_t _levelId);

    uint32_t GetLevelId() const { return m_levelId; }
    uint32_t GetScore() const { return m_score ^ ScoreMask(); }
    uint32_t GetStars() const { return numStars; }
    bool IsLocked() const { return isLocked; }
    bool IsCompleted() const { return numStars != 0 || isBought; }
    // Only a change sets anything; an unlock raises notification bit 0.
    void SetLocked(bool _locked);
    // Stores only a higher score, then marks it unsynced; true when stored.
    bool SetScore(uint32_t _score);
    // Stores only more stars (at most 3) and announces stats 0, 4 and 6; true when stored.
    bool SetStars(uint32_t _stars);
    // The first bits a level gets announce stat 9.
    void AddSpecialBirdFlags(uint32_t _bits);
    uint32_t IncrementConsecutiveLosses() { return numConsecutiveLost = SaveJson::AddSaturating(numConsecutiveLost, 1); }
    // Marks the best score unsynced and, when the player is signed in, submits it to
    // the level's leaderboard: true then, and _callback runs with this record once
    // the score is stored there (which marks it synced).
    bool SubmitScore(ScoreCallback _callback);

    uint32_t numStars = 0;
    uint32_t numConsecutiveLost = 0;
    uint32_t gemsSpent = 0;
    uint32_t goldSpent = 0;
    uint32_t notificationFlags = 0;
    uint32_t numWins = 0;
    uint32_t numLosses = 0;
    uint32_t numQuits = 0;
    uint32_t winsThisRun = 0; // not saved
    uint32_t lossesThisRun = 0;
    uint32_t quitsThisRun = 0;
    uint32_t specialBirdFlags = 0;
    bool isLocked = true;
    bool isBought = false;
    bool isOfferBought = false;
    bool scoreSynced = true;

    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;
    // Unlocks, stars, scores and counts of either copy win; the notification and
    // leaderboard flags stay this device's.
    void MergeJson(const Json::Value& _other) override;

    // The saved fields in key order, each as a number or flag: _write(index, value)
    // gives them; _read(index) gives the value for a field or null for none.
    static const char* const kKeys[];
    static constexpr size_t kKeyCount = 15;
    template <typename Write>
    void WriteFields(Write&& _write) const;
    template <typename Read>
    void ReadFields(Read&& _read);
    // The same fields of another copy, by the merge rules.
    template <typename Read>
    void MergeFields(Read&& _read);

private:
    // Scores are not plain in memory.
    static uint32_t ScoreMask();
    void NotifyStatChanged(int32_t _statId) const;

    void ScoreAnswered(bool _stored);

    MapProgress* m_owner;
    uint32_t m_levelId;
    uint32_t m_score;
    // Shared only so that Reset can assign a fresh record; never shared between records.
    std::shared_ptr<LevelLeaderboardSubmission> m_submission;
    std::vector<ScoreCallback> m_scoreListeners;
};

// The player's record of one area: its status and its gate.
class AreaProgress : public ISaveComponent {
public:
    explicit AreaProgress(uint32_t _areaId) : m_areaId(_areaId) {}

    uint32_t GetAreaId() const { return m_areaId; }
    int32_t GetStatus() const { return areaStatus; }
    // A first status other than 0 raises notification bit 0.
    void SetStatus(int32_t _status);
    void RaiseStatus(int32_t _status) { SetStatus(std::max(areaStatus, _status)); }

    int32_t areaStatus = 0; // 0 closed, 1 reached, 2 open
    uint32_t notificationFlags = 0;
    GateProgress gate;

    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;
    // The larger status; the gate by its own rule.
    void MergeJson(const Json::Value& _other) override;

private:
    uint32_t m_areaId;
};

// The player's record of one map: its areas and levels, made on first use. Saved
// in the array layout ("ver" 2); the older object layout ("areas", "levels") is
// read and merged too.
class MapProgress : public ISaveComponent {
public:
    MapProgress(int32_t _mapId, const MapDescription* _description, WorldProgress* _world);

    int32_t GetMapId() const { return m_mapId; }
    int32_t GetCurrentLevelId() const { return m_currentLevelId; }
    void SetCurrentLevelId(int32_t _level) { m_currentLevelId = _level; }
    uint32_t GetProgressTimestamp() const { return m_progressTimestamp; }
    WorldProgress* GetWorld() const { return m_world; }
    // The record, made (closed, or locked with no score) when missing.
    AreaProgress* GetAreaProgress(uint32_t _areaId);
    LevelProgress* GetLevelProgress(uint32_t _level);
    // Null when missing.
    const LevelProgress* FindLevelProgress(uint32_t _level) const;
    const AreaProgress* FindAreaProgress(uint32_t _areaId) const;
    const std::map<uint32_t, std::unique_ptr<LevelProgress>>& GetLevels() const { return m_levels; }
    const std::map<uint32_t, std::unique_ptr<AreaProgress>>& GetAreas() const { return m_areas; }
    // The highest unlocked level number, at least 1.
    uint32_t GetLevelReached() const;
    // The highest unlocked and completed level number, at least 1.
    uint32_t GetHighestCompletedLevel() const;
    // The progress time becomes now (milliseconds, low 32 bits).
    void StampProgressTime();
    // Stamps the time and drops every level record.
    void ClearForNewProgress();
    // Submits every level's unsynced best score.
    void SubmitScores(const LevelProgress::ScoreCallback& _callback);
    // True when the level's score is synced already, false for an unknown level, else
    // the level's SubmitScore.
    bool SubmitLevelScore(uint32_t _level, LevelProgress::ScoreCallback _callback);
    const MapDescription* GetDescription() const { return m_description; }

    // Every record dropped, one fresh record per area and level of the map.
    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;
    void MergeJson(const Json::Value& _other) override;

private:
    // Every area record of either layout with its object, every level record
    // with the reader of its fields, each made when missing.
    template <typename Visit>
    void VisitRecords(const Json::Value& _json, Visit&& _visit);

    const MapDescription* m_description;
    WorldProgress* m_world;
    uint32_t m_progressTimestamp = 0;
    int32_t m_mapId;
    int32_t m_currentLevelId = 0;
    std::map<uint32_t, std::unique_ptr<AreaProgress>> m_areas;
    std::map<uint32_t, std::unique_ptr<LevelProgress>> m_levels;
};

} // namespace Kelvane::Fizzgrove
