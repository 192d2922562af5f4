#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/String.h"
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// The record of one level file: a JSON object in a ".itx" file under
// "world/<map folder>/levels/", read by the level catalogue and kept only while
// it copies what it needs.
//
//   {"version": 1, "numShots": 30, "bronzeScore": 1000, "silverScore": 2000, "goldScore": 3000,
//    "gameObjective": 0, "packColours": ["blue", "dud"], "packColourPool": ["blue", "dud", "green"],
//    "bubbles": ["1,1,2,2,0,0,7,7,1,1,2", "0,1,2,0,0,7,7,0,1,2,0"], "jellies": [{"x": 3, "y": 1}]}
//
// A key that is missing or of another JSON type takes its default; an integer is
// a value stored as one in the signed 32-bit range (3.0 is another type). Each row
// of "bubbles" is comma-separated cell codes (BubbleBase's level codes) and takes
// max(min(values, 13), 11) entries of `cells`, packed without a stride: a row of
// other than 11 values shifts every row after it, and stored files rely on that.
class LevelData {
public:
    using ColourSet = Engine::Array<BubbleBase::eBubbleColour>;

    // Columns of the grid.
    static constexpr int32_t kWidth = 13;

    // Reads the file at _path (relative to the resource root; a copy under
    // "cache://" wins when it loads). The level number only builds a missing
    // identifier. False, with a log line naming the file and the reason, when
    // the path is not a plain relative one, no copy reads as JSON, or "version"
    // is not the integer 1; the record is then to be discarded.
    bool Load(int32_t _levelNumber, const std::string& _path);

    // 1 aqua, 2 blue, 3 green, 4 orange, 5 pink, 6 purple, 7 dud, 8 yellow; 0 for any other text.
    static int32_t GetColourFromName(const std::string& _name);

    // rows x kWidth cell codes, row after row as packed above; 0 where nothing was written.
    std::vector<int32_t> cells;
    // Of the first 256 entries, those whose column or row is outside 16 bits are left out with a log line.
    std::vector<PositionTemplate<short>> movingRocks;
    std::vector<PositionTemplate<short>> jellies;
    int32_t width = kWidth;
    int32_t rows = 0;
    int32_t puzzleHeight = 0;
    int32_t numShots = 0;
    int32_t bronzeScore = 0;
    int32_t silverScore = 0;
    int32_t goldScore = 0;
    // Karro, Skeen, Flitz, Yselde.
    int32_t featherScores[4] = {};
    int32_t levelTimeSecs = 0;
    // 1: a rotating board.
    int32_t gameType = 0;
    int32_t gameObjective = 0;
    int32_t bounty = 0;
    int32_t disabledScrollUpBuffer = 0;
    int32_t disabledScrollDownBufffer = 0;
    int32_t collectionTarget = 0;
    int32_t background = 1;
    uint8_t tutorialNum = 0;
    bool packLockRandomToPackColours = false;
    bool rotationLevel = false;
    bool hasInfiniteShotsOrTime = false;
    bool hardLevel = false;
    bool isInfiniteLevel = false;
    Engine::String levelIdentifier;
    std::string gameBossBehaviour;
    ColourSet packColours;
    ColourSet packColourPool;
    ColourSet packRandomColourPool;

private:
    // Takes the keys of a level document whose version has been checked.
    void Read(const Json::Value& _root, const std::string& _file, int32_t _levelNumber);
};

} // namespace Kelvane::Fizzgrove
