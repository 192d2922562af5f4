/*
 * Writes raw bytes to a scratch file, loads them as a map stream, builds the world and the tile
 * catalogue from it and then asks for levels, tiles and scroll limits. The answers are dropped:
 * the run only shows whether each call copes with what the load left behind.
 */
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldTileCatalogue.h"
#include "tools/fuzz/FuzzTargets.h"
#include "tools/fuzz/Scratch.h"

#include <string>

namespace Kelvane::Tools {

int FuzzWorldData(const uint8_t* _data, size_t _size)
{
    using namespace Kelvane::Fizzgrove;
    const std::string path = PutScratchFile("mapStreaming.json", _data, _size);
    MapStreamModel stream;
    stream.Load(path);
    // The world built from it, and what the map screen asks of both.
    WorldDataModel world;
    world.BuildFromStreamModel(stream);
    WorldTileCatalogue catalogue;
    stream.FillTileCatalogue(catalogue);
    stream.GetLastInstalledLevel();
    stream.GetScrollLimitTile(-1);
    stream.GetScrollLimitTile(3);
    const uint32_t levels = world.GetNumLevels(1);
    // The range takes in level 0 and one number past the count; the cap of 1000 keeps a huge count
    // in the input from stalling the run.
    for (uint32_t number = 0; number <= levels + 1 && number <= 1000; ++number) {
        if (LevelTileInfo* tile = stream.FindLevelTile(number))
            stream.FindAreaTile(MapStreamModel::GetAreaId(*tile));
        world.GetLevel(1, number);
    }
    return 0;
}

std::vector<std::vector<uint8_t>> WorldDataSeeds()
{
    // The first tile has two levels and a "Deco", the second one level and none. Within "Lvls" the
    // lists No, PX and PY have equal lengths.
    const std::string map =
        R"({"bufferWindow": 4, "mapTiles": [)"
        R"({"txt": 1, "AId": 1, "Lvls": {"No": [1, 2], "PX": [10, 20], "PY": [30, 40]},)"
        R"( "Deco": {"SrcH": [11], "PX": [1.5], "PY": [2], "SX": [1], "SY": [1]}},)"
        R"({"txt": 2, "AId": 2, "Lvls": {"No": [3], "PX": [5], "PY": [6]}}]})";
    return {std::vector<uint8_t>(map.begin(), map.end())};
}

} // namespace Kelvane::Tools
