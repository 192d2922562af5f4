#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// The rules of the level file format (".itx", one JSON object), shared by the build's
// level check and the game's level reader so both read a file the same way:
//
//   {"version": 1, "numShots": 30, "bronzeScore": 1000, "silverScore": 2000,
//    "goldScore": 3000, "gameObjective": 0, "packColours": ["blue", "dud"],
//    "packColourPool": ["blue", "dud", "green"],
//    "bubbles": ["1,1,2,2,0,0,7,7,1,1,2", ...]}
//
// A row of "bubbles" is comma-separated cell codes, exactly 11 of them: the reader packs
// rows without a stride, so a longer or shorter row shifts every row after it. Values
// the reader takes as integers must be stored as integers (3.0 reads as the default),
// codes must name a bubble, the colour pool must hold a colour for every layout colour,
// and the objective must make sense with the level's other keys.

// A cell row holds exactly this many codes.
constexpr int kLevelRowCodes = 11;
// The reader keeps this many moving rocks and jellies and drops the rest.
constexpr uint32_t kLevelMostPositions = 256;
// A moving rock's or jelly's column and row are kept in 16 bits each.
constexpr bool FitsLevelPosition(int64_t _value)
{
    return _value >= INT16_MIN && _value <= INT16_MAX;
}

// An integer in the reader's sense: stored as one, in the signed 32-bit range.
bool IsLevelInteger(const Json::Value& _value);
// The pieces of a row between commas, empty pieces skipped, as the reader splits it.
std::vector<std::string> SplitLevelRow(const std::string& _row);
// Whether a cell code decodes to a bubble (or to an empty cell, for 0), by the
// bubble descriptor's own decoding.
bool IsValidCellCode(int64_t _code);
// 1 aqua, 2 blue, 3 green, 4 orange, 5 pink, 6 purple, 7 dud, 8 yellow; 0 for any other text.
int32_t LevelColourFromName(const std::string& _name);

// Findings of one parsed level document, each "<where>: <problem>" with where a key
// ("\"numShots\"") or a row ("row 3", counted from 1); empty when the level passes.
std::vector<std::string> CheckLevel(const Json::Value& _root);
// What a level the game ships must also meet to show whole on a 640-wide screen: the board's
// shifted rows (the 2nd, 4th, ... of the file, half a cell to the right) leave their last cell
// empty, as it would stand half past the right edge. Findings as CheckLevel's.
std::vector<std::string> CheckLevelFitsScreen(const Json::Value& _root);
// The file read and checked (with CheckLevelFitsScreen too when _shipped); every finding is
// prefixed with "<path>: ".
std::vector<std::string> CheckLevelFile(const std::string& _path, bool _shipped = false);

} // namespace Kelvane::Fizzgrove
