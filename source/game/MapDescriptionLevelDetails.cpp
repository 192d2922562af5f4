#include "source/game/MapDescriptionLevelDetails.h"

#include "engine/Core/Log.h"
#include "engine/IO/PathNames.h"

#include <algorithm>
#include <iterator>

namespace Kelvane::Fizzgrove {

namespace {

// The level files carry no tip.
constexpr const char* kDefaultLevelTip = "levelTip default string";
constexpr int32_t kTimedObjective = 1;
constexpr float kDesignWidth = 640.0f;

// "world/<map folder>/levels/<level name>.itx"; false, logged, when either name is not a plain one.
bool MakeLevelPath(const std::string& _mapFolder, const std::string& _levelName, std::string& _path)
{
    for (const std::string* name : {&_mapFolder, &_levelName}) {
        if (Engine::IsPlainName(*name))
            continue;
        Engine::LogError(("level details: \"" + Engine::LoggableName(*name) + "\" is not a plain "
                          + (name == &_mapFolder ? "map folder" : "level name") + "; the level is not read")
                             .c_str());
        return false;
    }
    _path = "world/" + _mapFolder + "/levels/" + _levelName + ".itx";
    return true;
}

} // namespace

bool MapDescriptionLevelDetails::LoadLevel(int32_t _levelNumber, const std::string& _mapFolder,
                                           const std::string& _levelName)
{
    *this = MapDescriptionLevelDetails();
    levelNumber = _levelNumber;
    mapFolder = _mapFolder;
    levelName = _levelName;
    LevelData level;
    if (!MakeLevelPath(_mapFolder, _levelName, filePath) || !level.Load(_levelNumber, filePath))
        return false;
    if (level.gameObjective == kTimedObjective && level.isInfiniteLevel) {
        Engine::LogError(("MapDescriptionLevelDetails::LoadLevel - Can't have a Timed infinite Level! (" + filePath
                          + ")")
                             .c_str());
        return false;
    }
    columns = level.width;
    pegDragonWayPointCount = kPegDragonWayPointCount;
    pegDragonWayPoints[0] = Engine::Vec2(kDesignWidth - kDesignWidth / 16.0f, 670.0f);
    pegDragonWayPoints[1] = Engine::Vec2(kDesignWidth / 16.0f, 670.0f);
    pegDragonWayPoints[2] = Engine::Vec2(kDesignWidth - kDesignWidth / 4.0f, 630.0f);
    rows = level.rows;
    puzzleHeight = level.puzzleHeight;
    shots = level.numShots;
    goldScore = level.goldScore;
    silverScore = level.silverScore;
    bronzeScore = level.bronzeScore;
    std::copy(std::begin(level.featherScores), std::end(level.featherScores), featherScores);
    timeSeconds = level.levelTimeSecs;
    gameObjective = level.gameObjective;
    gameType = level.gameType;
    background = level.background;
    bounty = level.bounty;
    collectionTarget = level.collectionTarget;
    disabledScrollUpBuffer = level.disabledScrollUpBuffer;
    disabledScrollDownBufffer = level.disabledScrollDownBufffer;
    tutorialNum = level.tutorialNum;
    hardLevel = level.hardLevel;
    rotationLevel = level.rotationLevel;
    isInfiniteLevel = level.isInfiniteLevel;
    hasInfiniteShotsOrTime = level.hasInfiniteShotsOrTime;
    packLockRandomToPackColours = level.packLockRandomToPackColours;
    levelTip = kDefaultLevelTip;
    levelIdentifier = level.levelIdentifier;
    gameBossBehaviour = level.gameBossBehaviour;
    packColours = level.packColours;
    packColourPool = level.packColourPool;
    packRandomColourPool = level.packRandomColourPool;
    loaded = true;
    return true;
}

bool MapDescriptionLevelDetails::GetLevelData(std::vector<int32_t>& _cells, int32_t& _rows,
                                              std::vector<PositionTemplate<short>>& _rocks,
                                              std::vector<PositionTemplate<short>>& _jellies) const
{
    std::string path;
    if (!loaded || !MakeLevelPath(mapFolder, levelName, path))
        return false;
    LevelData level;
    if (!level.Load(levelNumber, path) || level.cells.empty())
        return false;
    _cells = std::move(level.cells);
    _rows = level.rows;
    _rocks = std::move(level.movingRocks);
    _jellies = std::move(level.jellies);
    return true;
}

} // namespace Kelvane::Fizzgrove
