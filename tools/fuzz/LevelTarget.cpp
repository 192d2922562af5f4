/*
 * Stores the bytes as a scratch level file, loads it as level 1 and checks the sizes of what
 * loaded: a cell for every column of every row, and lists of rocks and jellies within their limit.
 * A file that the loader refuses is a normal end; only one it accepts in a bad shape is a finding.
 */
#include "source/game/LevelData.h"
#include "source/game/levelfile/LevelFileRules.h"
#include "tools/fuzz/FuzzTargets.h"
#include "tools/fuzz/Scratch.h"

#include <string>

namespace Kelvane::Tools {

int FuzzLevel(const uint8_t* _data, size_t _size)
{
    // Found by the search without scheme, as a bundled level is.
    PutScratchFile("level.itx", _data, _size);
    Fizzgrove::LevelData level;
    if (!level.Load(1, "level.itx"))
        return 0;
    // What the board set-up relies on.
    if (level.cells.size() != size_t(level.rows) * Fizzgrove::LevelData::kWidth
        || level.movingRocks.size() > Fizzgrove::kLevelMostPositions
        || level.jellies.size() > Fizzgrove::kLevelMostPositions || level.levelIdentifier.IsEmpty())
        FuzzFinding();
    return 0;
}

std::vector<std::vector<uint8_t>> LevelSeeds()
{
    // Mixes good entries with odd ones: rows of 11 and 14 bubbles, one of them blank, a number
    // above the int32 limit of 2147483647, a rock that is no object, a jelly without y, and the
    // colour "dud". Three rows stand against a puzzleHeight of 9.
    const std::string text = R"({"version": 1, "levelIdentifier": "", "tutorialNum": 3, "puzzleHeight": 9,
        "numShots": 30, "bronzeScore": 1000, "silverScore": 2000, "goldScore": 3000, "featherScoreKarro": 2500,
        "background": 4, "levelTimeSecs": 0, "gameObjective": 2, "gameType": 1, "rotationLevel": true, "bounty": 2,
        "disabledScrollUpBuffer": 1, "disabledScrollDownBufffer": 2, "collectionTarget": 3, "isInfiniteLevel": false,
        "gameBossBehaviour": "default", "bubbles": ["1,2,31,0,0,7,7,0,1,2,0", "0,,1,2, 3,4,5,6,7,8,9,10,11,12",
        "2147483699"], "movingRocks": [{"x": 1, "y": 2}, 3], "jellies": [{"x": 4}], "packColours": ["blue", "dud"],
        "packColourPool": ["blue", "dud", "teal"], "packRandomColourPool": [], "packLockRandomToPackColours": false,
        "hasInfiniteShotsOrTime": false, "hardLevel": true})";
    return {std::vector<uint8_t>(text.begin(), text.end())};
}

} // namespace Kelvane::Tools
