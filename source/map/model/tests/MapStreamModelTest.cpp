/*
 * Checks how a map's tile list in JSON becomes tiles, areas, level markers and gates that can be
 * looked up by number or name. The first fixture reads the shipped map once and its tests share
 * that model, so they only query it. The other tests build a model of their own from short texts
 * with uneven arrays, wrong types or repeated levels, or load a file that is missing or cut off.
 * Gates are not part of those texts: the test attaches them to the areas after reading and then
 * applies a player's progress to them.
 */
#include "source/map/model/MapStreamModel.h"

#include "engine/IO/tests/TempFolders.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldTileCatalogue.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;

// The world map as it ships: tiles 10, 11 (area 1), 21 (area 2) and 22 (area 3).
class AuthoredMapTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. A test that changed s_model would change what
    // later tests see.
    static void SetUpTestSuite()
    {
        // The two strings are joined by the compiler, so KELVANE_ASSETS_DIR must be a string
        // literal that ends with a path separator.
        s_model.Deserialise(Parse(Engine::Testing::TempFolders::Get(KELVANE_ASSETS_DIR "mapStreaming.json")));
    }
    static MapStreamModel s_model;
};
MapStreamModel AuthoredMapTest::s_model;

TEST_F(AuthoredMapTest, TilesTakeTheirPackAndStackUpwardInTheirAreas)
{
    struct Case {
        uint32_t tile;
        const char* texture;
        const char* pack;
        float y;
        uint32_t area;
    };
    // The first column is the position in the list, counted from 0, and the texture is the tile's
    // number as text. Each tile sits 450 further up than the one before, so tile 3 is at 3 times
    // -450, which is -1350. Tiles 2 and 3 share a pack but not an area.
    const Case cases[] = {{0, "10", "vorka", 0.0f, 1},
                          {1, "11", "vorka2", -450.0f, 1},
                          {2, "21", "vorka3", -900.0f, 2},
                          {3, "22", "vorka3", -1350.0f, 3}};
    ASSERT_EQ(s_model.GetTileCount(), 4);
    EXPECT_EQ(s_model.GetBufferWindow(), 4);
    for (const Case& c : cases) {
        const MapTileInfo* tile = s_model.GetTile(c.tile);
        ASSERT_NE(tile, nullptr) << c.tile;
        EXPECT_STREQ(tile->textureName.CStr(), c.texture);
        EXPECT_STREQ(tile->packName.CStr(), c.pack);
        EXPECT_EQ(tile->position.x, 0.0f);
        EXPECT_EQ(tile->position.y, c.y);
        EXPECT_EQ(tile->size.x, 768.0f);
        EXPECT_EQ(tile->area->id, c.area);
    }
    EXPECT_EQ(s_model.GetFirstTile(), s_model.GetTile(0));
    EXPECT_EQ(s_model.GetLastTile(), s_model.GetTile(3));

    const AreaTileInfo* first = s_model.FindAreaTile(1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name.CStr(), "Tile 0") << "named by the tile read first";
    EXPECT_EQ(first->tiles.size(), 2u);
    EXPECT_EQ(first->lastLevel, 4u) << "the largest level on both tiles";
    EXPECT_EQ(s_model.GetAreas().size(), 3u);

    WorldTileCatalogue catalogue;
    // The catalogue is keyed by the tile's position, not by its picture number: position 2 is
    // picture 21 in pack vorka3.
    s_model.FillTileCatalogue(catalogue);
    EXPECT_TRUE(catalogue.IsTileInPack(2, "vorka3"));
    EXPECT_FALSE(catalogue.IsTileInPack(2, "vorka"));
}

TEST_F(AuthoredMapTest, MarkersFindTheirTileAndAreaAndUnknownNumbersNothing)
{
    const LevelTileInfo* level = s_model.FindLevelTile(6);
    ASSERT_NE(level, nullptr);
    // The marker leads to its tile and the tile to its area: level 6 is on tile 2, which belongs
    // to area 2.
    EXPECT_EQ(level->tile, s_model.GetTile(2));
    EXPECT_EQ(MapStreamModel::GetAreaId(*level), 2u);
    EXPECT_STREQ(level->name.CStr(), "Level 6");
    EXPECT_EQ(level->imageId, 0xD5719662u);
    EXPECT_EQ(level->size.x, 82.0f);
    EXPECT_EQ(s_model.FindLevelTile(99), nullptr);
    EXPECT_EQ(s_model.FindAreaTile(9), nullptr);
    // A marker that belongs to no tile yields area 0 instead of following a null pointer.
    EXPECT_EQ(MapStreamModel::GetAreaId(LevelTileInfo()), 0u);
    EXPECT_EQ(s_model.GetTile(0)->decorations.size(), 2u);
}

TEST_F(AuthoredMapTest, TheScrollLimitIsTheTileAboveTheLastPlayableLevel)
{
    struct Case {
        int32_t releasedMax;
        uint32_t tile;
    };
    // Levels 1-2 on tile 0, 3-4 on tile 1, 5-8 on tile 2, 9-12 on tile 3; all are installed.
    const Case cases[] = {{0, 3}, {-1, 3}, {1, 1}, {4, 2}, {6, 3}, {12, 3}, {40, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(s_model.GetScrollLimitTile(c.releasedMax), s_model.GetTile(c.tile)) << c.releasedMax;
}

TEST(MapStreamModelTest, UnevenArraysAndRepeatedLevelsKeepWhatIsSound)
{
    MapStreamModel model;
    ::testing::internal::CaptureStderr();
    // Tile 0 lists three levels but only two x positions, so level 3 gets no marker. Its
    // decorations end after one, the length of "SX". Tile 1 repeats level 2 and keeps only level
    // 4. The messages go to stderr, so the capture has to start before this call.
    model.Deserialise(Parse(R"({"mapTiles": [
        {"txt": 1, "AId": 1, "Lvls": {"No": [1, 2, 3], "PX": [10, 20], "PY": [1, 2, 3]},
         "Deco": {"SrcH": [5, 6], "PX": [0, 1], "PY": [0, 1], "SX": [1], "SY": [1, 2]}},
        {"txt": 2, "AId": 2, "Lvls": {"No": [2, 4], "PX": [0, 5], "PY": [0, 6]}},
        {"txt": "x", "AId": 2},
        {"txt": 3, "AId": 2, "Lvls": null, "Deco": 7}]})"));
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(model.GetBufferWindow(), 0) << "no key read";
    // The dropped tile still takes up its position: the count is 4, position 2 is null and the
    // last tile remains number 3.
    EXPECT_EQ(model.GetTileCount(), 4);
    EXPECT_EQ(model.FindLevelTile(3), nullptr) << "\"PX\" ends after two markers";
    ASSERT_NE(model.FindLevelTile(2), nullptr);
    EXPECT_EQ(model.FindLevelTile(2)->tile->index, 0) << "the first marker of a level wins";
    EXPECT_EQ(model.FindLevelTile(2)->position.x, 20.0f);
    EXPECT_EQ(model.GetTile(1)->levels.size(), 1u);
    EXPECT_EQ(model.FindAreaTile(2)->lastLevel, 4u);
    EXPECT_EQ(model.GetTile(0)->decorations.size(), 1u) << "up to the shortest array";
    EXPECT_EQ(model.GetTile(2), nullptr) << "a tile without a number picture is left out";
    EXPECT_EQ(model.GetLastTile(), model.GetTile(3));
    // Tiles 1 and 3 make up area 2. Tile 3 stays in although its "Deco" is unusable.
    EXPECT_EQ(model.FindAreaTile(2)->tiles.size(), 2u);
    for (const char* expected : {"tile 0 \"Lvls\" has arrays of different lengths", "tile 1 \"Lvls\" lists level 2",
                                 "tile 2 \"txt\" is not a whole number", "tile 3 \"Deco\" is not an object"})
        EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
}

TEST(MapStreamModelTest, AMissingOrMalformedFileLeavesAnEmptyMap)
{
    // Gives Load an empty bundle folder to look in, so the first call meets a missing file.
    Engine::Testing::TempFolders folders;
    MapStreamModel model;
    model.Load("mapStreaming.json");
    EXPECT_EQ(model.GetTileCount(), 0);
    EXPECT_EQ(model.GetLastTile(), nullptr);
    // Without a limit the answer would be the last tile, and an empty map has none, so callers
    // have to expect null.
    EXPECT_EQ(model.GetScrollLimitTile(-1), nullptr);

    // The text breaks off inside the first tile. Nothing of that tile may stay in the model.
    Engine::Testing::TempFolders::Put(folders.Bundle() / "mapStreaming.json", R"({"mapTiles": [{"txt": 1,)");
    ::testing::internal::CaptureStderr();
    model.Load("mapStreaming.json");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(model.GetTiles().empty());
    EXPECT_NE(log.find("ERROR: mapStreaming.json: not a JSON object"), std::string::npos) << log;
}

TEST(MapStreamModelTest, GatesAreFoundByNameTakeThePlayersStatesAndForgetTheirPlayer)
{
    MapStreamModel model;
    model.Deserialise(Parse(R"({"mapTiles": [{"txt": 1, "AId": 1}, {"txt": 2, "AId": 2}, {"txt": 3, "AId": 3}]})"));
    // Both gates carry the same name on purpose, to show which one a search by name returns. Area
    // 1 stays without a gate for the state test below.
    for (uint32_t id : {2u, 3u}) {
        model.FindAreaTile(id)->gate = std::make_shared<MapGate>();
        model.FindAreaTile(id)->gate->name = "Gate";
        model.FindAreaTile(id)->gate->player = "p1";
    }
    EXPECT_EQ(model.FindGateByName("Gate"), model.FindAreaTile(2)->gate.get()) << "the lowest area id first";
    // The whole name has to match; a beginning is not enough.
    EXPECT_EQ(model.FindGateByName("Gat"), nullptr);

    MapProgress progress(1, nullptr, nullptr);
    // GetAreaProgress hands back a record even for an area it has not seen, such as 7. The test
    // therefore leaves area 2 alone: asking for it would create the record whose absence is being
    // checked.
    progress.GetAreaProgress(1)->gate.state = 2; // no gate there
    progress.GetAreaProgress(3)->gate.state = 1;
    progress.GetAreaProgress(7)->gate.state = 2; // no such area
    model.ApplyGateStates(progress);
    EXPECT_EQ(model.FindAreaTile(2)->gate->state, 0) << "no record of area 2: unchanged";
    EXPECT_EQ(model.FindAreaTile(3)->gate->state, 1);

    model.ResetGates();
    EXPECT_TRUE(model.FindAreaTile(2)->gate->player.IsEmpty());
    EXPECT_TRUE(model.FindAreaTile(3)->gate->player.IsEmpty());
}

} // namespace
} // namespace Kelvane::Fizzgrove
