/*
 * Writes the bytes as the map file of one challenge and lets the tower map reader load it. Levels
 * and decorations are then asked for up to just past their counts, so lookups outside the map are
 * covered too.
 */
#include "source/SpecialEvent/ChallengeTowerMapReader.h"
#include "tools/fuzz/FuzzTargets.h"
#include "tools/fuzz/Scratch.h"

#include <algorithm>
#include <string>

namespace Kelvane::Tools {

namespace {

constexpr int32_t kChallenge = 7;
// What the tower screen walks at most; a map may claim more.
constexpr uint32_t kWalked = 1000;

} // namespace

int FuzzTowerMap(const uint8_t* _data, size_t _size)
{
    using Kelvane::Fizzgrove::ChallengeTowerMapReader;
    // The reader is given only the challenge number, so the file has to lie in the folder it
    // derives from that.
    const std::string name = std::string(ChallengeTowerMapReader::GetFolder(kChallenge).CStr()) + "/map.json";
    PutScratchFile(name.c_str(), _data, _size);
    ChallengeTowerMapReader reader(kChallenge);
    const uint32_t levels = reader.GetLevelCount();
    // A map that is not valid must report no levels.
    if (!reader.IsValid() && levels != 0)
        FuzzFinding();
    // Every level the map names and one past them, as the tower screen asks.
    for (uint32_t level = 0; level <= std::min(levels + 1, kWalked); ++level) {
        // With the seed's three levels this asks for 0 to 4, so both a number below the first and
        // one past the last are tried.
        reader.GetLevelPosition(level);
        reader.GetLevelTile(level);
    }
    const uint32_t decorations = reader.GetDecorationCount();
    // Positions count from 0, so the inclusive bound asks for one past the last: a single
    // decoration gives 0 and 1.
    for (uint32_t index = 0; index <= std::min(decorations, kWalked); ++index)
        reader.GetDecoration(index);
    return 0;
}

std::vector<std::vector<uint8_t>> TowerMapSeeds()
{
    const std::string map = R"({"mapTiles": [)"
                            R"({"txt": 1, "Lvls": {"No": [1, 2], "PX": [10, 20], "PY": [-30, 40]},)"
                            R"( "Deco": {"SrcN": ["one.webp"], "SrcH": [11], "PX": [1.5], "PY": [2], "SX": [1], "SY": [2]}},)"
                            R"({"txt": 2, "Lvls": {"No": [3], "PX": [-50], "PY": [70]}}]})";
    return {std::vector<uint8_t>(map.begin(), map.end())};
}

} // namespace Kelvane::Tools
