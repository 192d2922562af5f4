#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "source/game/LevelData.h"
#include "source/common/PositionTemplate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// What a level of the world's catalogue plays with, copied from its level file
// "world/<map folder>/levels/<level name>.itx" (LevelData). The map folder and
// the level name come from the catalogue, the remote settings and the lists of
// generated levels, so each must be one plain name. The level record read from
// the file lives only for the call that reads it.
class MapDescriptionLevelDetails {
public:
    // Reads the level file. False, with a log line, when a name is not plain,
    // the file does not load, or the level is both timed and endless (which no
    // play can end); the details are then not loaded.
    bool LoadLevel(int32_t _levelNumber, const std::string& _mapFolder, const std::string& _levelName);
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
    bool loaded = false;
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
