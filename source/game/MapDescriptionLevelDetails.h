#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "source/game/LevelData.h"
#include "source/common/PositionTemplate.h"

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

struct LevelBalance;

// What a level of the world's catalogue plays with, copied from its level file
// "world/<map folder>/levels/<level name>.itx" (LevelData), with single values
// replaced by the remote settings' entry "game"."levels"."level_<nnnn>" and then
// by the remote level balance. The map folder and the level name come from the
// catalogue, the remote settings and the lists of generated levels, so each must
// be one plain name. The level record read from the file lives only for the call
// that reads it.
class MapDescriptionLevelDetails {
public:
    // Reads the level file, the remote entry and the balance. False, with a log
    // line, when a name is not plain, the file does not load, or the level is both
    // timed and endless (which no play can end); the details are then not loaded.
    bool LoadLevel(int32_t _levelNumber, const std::string& _mapFolder, const std::string& _levelName);
    // The same, with the remote settings given.
    bool LoadLevel(int32_t _levelNumber, const std::string& _mapFolder, const std::string& _levelName,
                   const Json::Value& _settings);
    // The same from the level file at _path in place of the map folder's (a tower level of
    // the current challenge); the names still key the remote entries.
    bool LoadLevelFile(int32_t _levelNumber, const std::string& _mapFolder, const std::string& _levelName,
                       const std::string& _path, const Json::Value& _settings);

    // A 0 keeps the current value; the three are taken only when, as unsigned
    // numbers, bronze < silver < gold and none is 0.
    void SetScoreThresholds(int32_t _bronze, int32_t _silver, int32_t _gold);
    // Taken when not 0.
    void SetShots(int32_t _shots);
    void SetBackground(int32_t _background) { background = _background; }
    void SetGameObjective(int32_t _objective) { gameObjective = _objective; }
    void SetHardLevel(bool _hard) { hardLevel = _hard; }
    void SetTimedLevel(bool _timed) { timed = _timed; }
    // "k,k,...": the board's cells, taken when the count is a positive multiple of
    // the columns (cell kinds above 51 become 0).
    void SetBubbles(const std::string& _text);
    // "k,k,...", also empty; kinds above 51 become 0.
    void SetRandomColours(const std::string& _text);
    // "(c,r)(c,r)...": columns counted from 1 in the text.
    void SetMovingRocks(const std::string& _text);
    void SetJellies(const std::string& _text);
    // Taken when not empty.
    void SetLevelTip(const std::string& _text);
    // All four taken, except skipping allowed with three zeros, which changes nothing.
    void SetSkipRules(bool _allowed, int32_t _minGems, int32_t _minGold, int32_t _consecutiveLost);
    // The map's remote entry of this level ("maps"."map_base"."level"."<n>"):
    // thresholds, shots, board lists, tip and skip rules of the right kinds.
    void ApplyRemoteMapLevel(const Json::Value& _entry);
    // The backend's balance of the level: shots, thresholds and the four feather scores.
    void ApplyLevelBalance(const LevelBalance& _balance);
    // Shots, thresholds and feather scores back to the level file's values.
    void RestoreLevelBalance();
    // The board of the loaded level, read again from the file of the map folder
    // and the level name as they stand (a generated level renames a copy):
    // cells (rows x columns codes, row after row), the row count, the moving
    // rocks and the jellies. False when nothing is loaded, the level name is not
    // plain (logged) or the level has no cells.
    bool GetLevelData(std::vector<int32_t>& _cells, int32_t& _rows, std::vector<PositionTemplate<short>>& _rocks,
                      std::vector<PositionTemplate<short>>& _jellies) const;

    int32_t levelNumber = 0;
    std::string mapFolder;
    std::string levelName;
    std::string filePath;
    // The file LoadLevelFile read, which the board is read from again; empty for a level of
    // its map folder.
    std::string boundFile;
    bool loaded = false;
    bool timed = false;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t puzzleHeight = 0;
    int32_t shots = 0;
    int32_t goldScore = 0;
    int32_t silverScore = 0;
    int32_t bronzeScore = 0;
    // Karro, Skeen, Flitz, Yselde.
    int32_t featherScores[4] = {};
    int32_t timeSeconds = 0;
    int32_t gameObjective = 0;
    int32_t gameType = 0;
    int32_t background = 0;
    int32_t bounty = 0;
    int32_t collectionTarget = 0;
    int32_t disabledScrollUpBuffer = 0;
    int32_t disabledScrollDownBufffer = 0;
    uint8_t tutorialNum = 0;
    bool hardLevel = false;
    bool rotationLevel = false;
    bool isInfiniteLevel = false;
    bool hasInfiniteShotsOrTime = false;
    bool packLockRandomToPackColours = false;
    // The configured values as loading left them, before the balance.
    int32_t savedShots = 0;
    int32_t savedGoldScore = 0;
    int32_t savedSilverScore = 0;
    int32_t savedBronzeScore = 0;
    int32_t savedFeatherScore = 0;
    // Remote replacements of the level file's lists.
    std::vector<int32_t> cells;
    std::vector<int32_t> randomColours;
    std::vector<PositionTemplate<short>> movingRocks;
    std::vector<PositionTemplate<short>> jellies;
    bool cellsOverridden = false;
    bool randomColoursOverridden = false;
    bool movingRocksOverridden = false;
    bool jelliesOverridden = false;
    bool skipAllowed = false;
    int32_t skipNumConsecutiveLost = 0;
    int32_t skipMinGemsSpent = 0;
    int32_t skipMinGoldSpent = 0;
    // Pigs of the wanted-pig event's level; the level files carry none (0).
    int32_t reservedCount = 0;
    Engine::String levelTip;
    Engine::String levelIdentifier;
    std::string gameBossBehaviour;
    LevelData::ColourSet packColours;
    LevelData::ColourSet packColourPool;
    LevelData::ColourSet packRandomColourPool;
    // The peg dragons' way points (pixels): every loaded level has the same three.
    static constexpr uint32_t kPegDragonWayPointCount = 3;
    uint32_t pegDragonWayPointCount = 0;
    Engine::Vec2 pegDragonWayPoints[kPegDragonWayPointCount];
};

} // namespace Kelvane::Fizzgrove
