/*
 * Checks the static description of the game's maps: which maps exist, and how levels, areas and
 * their links are built from the tile layout. The fixture writes the layout and a level
 * information file into a temporary bundle, loads the layout and builds the world from it. Later
 * tests lay further sources over that world: downloaded level files set objectives, and remote
 * settings set what an area requires. Bad input in any of them must leave the world usable.
 */
#include "source/map/model/WorldDataModel.h"

#include "engine/IO/tests/TempFolders.h"
#include "source/map/model/MapStreamModel.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;
using Testing::Parse;

// The shipped world map: area 1 holds levels 1-4, area 2 levels 5-8, area 3 levels 9-12.
class WorldDataModelTest : public ::testing::Test {
protected:
    WorldDataModelTest()
    {
        TempFolders::Put(folders.Bundle() / "mapStreaming.json",
                         TempFolders::Get(KELVANE_ASSETS_DIR "mapStreaming.json"));
        stream.Load("mapStreaming.json");
        // The second and third arrays are read by level number, not by position in "levelNums":
        // level 3 takes the third objective, 4, and level 4 the fourth hard flag, true. Level 99
        // is not on the map.
        TempFolders::Put(folders.Bundle() / WorldDataModel::GetLevelsFolder(1) / "levelInfo.dat",
                         R"({"levelNums": [3, 4, 99], "gameObjectives": [0, 0, 4],
                             "hardLevels": [false, false, false, true]})");
        // Building the world also reads levelInfo.dat, so both files have to be written before
        // this line.
        world.BuildFromStreamModel(stream);
    }

    // Returns 0 when the area requires no level, which cannot be mistaken for a level because
    // their numbers start at 1. The area must exist, as the lookup is dereferenced.
    uint32_t RequiredLevel(uint32_t _area) const
    {
        const MapDescriptionLevel* level = world.GetArea(1, _area)->GetRequirement().GetRequiredLevel();
        return level ? level->GetNumber() : 0;
    }

    TempFolders folders;
    MapStreamModel stream;
    WorldDataModel world;
};

TEST_F(WorldDataModelTest, AFreshWorldHasItsFixedMaps)
{
    const WorldDataModel fresh;
    // These maps exist before any layout is read. The ids have a gap, so a null from GetMap is a
    // normal answer that callers must handle.
    for (int32_t id : {1, 5, 6, 7, 8, 9})
        EXPECT_NE(fresh.GetMap(id), nullptr) << id;
    for (int32_t id : {0, 2, 3, 4, 10})
        EXPECT_EQ(fresh.GetMap(id), nullptr) << id;
    const MapDescriptionLevel* endless = fresh.GetLevel(8, 1);
    ASSERT_NE(endless, nullptr);
    EXPECT_EQ(fresh.GetNumLevels(8), 1u);
    EXPECT_STREQ(endless->GetName().CStr(), "Level 1");
    EXPECT_EQ(endless->GetArea(), nullptr);
    EXPECT_EQ(WorldDataModel::GetMapFolderName(9), "map_challenge_tower");
    // An unknown id still gives a usable folder name with the number in it, not an empty one.
    EXPECT_EQ(WorldDataModel::GetMapFolderName(12), "unknown_map_12");
    EXPECT_EQ(WorldDataModel::GetLevelsFolder(1), "locale/EN/world/map_base/levels/");
}

TEST_F(WorldDataModelTest, LevelsJoinTheAreaOfTheirTileAndLinkInOrderAcrossAreas)
{
    const MapDescription* map = world.GetMap(1);
    ASSERT_EQ(map->GetNumAreas(), 3u);
    ASSERT_EQ(map->GetNumLevels(), 12u);
    EXPECT_STREQ(map->GetArea(1)->GetName().CStr(), "Tile 0");
    EXPECT_STREQ(map->GetLevel(5)->GetName().CStr(), "Level 5");
    std::vector<uint32_t> numbers;
    for (const MapDescriptionLevel* level : map->GetAreaLevels(2))
        numbers.push_back(level->GetNumber());
    EXPECT_EQ(numbers, (std::vector<uint32_t>{5, 6, 7, 8}));
    EXPECT_EQ(map->GetArea(2)->GetFirstLevel()->GetNumber(), 5u);
    EXPECT_EQ(map->GetArea(3)->GetLastLevel()->GetNumber(), 12u);
    EXPECT_EQ(map->GetAreaOfLevel(9), map->GetArea(3));
    // An unknown area gives an empty list, so a loop over it needs no check beforehand.
    EXPECT_TRUE(map->GetAreaLevels(7).empty());

    const MapDescriptionLevel* level = map->GetLevel(1);
    // Follows the chain from level 1 to 12 and checks each link in both directions. The steps from
    // 4 to 5 and from 8 to 9 cross from one area into the next.
    for (uint32_t number = 2; number <= 12; ++number) {
        ASSERT_NE(level->GetNextLevel(), nullptr) << number;
        EXPECT_EQ(level->GetNextLevel()->GetNumber(), number);
        EXPECT_EQ(level->GetNextLevel()->GetPreviousLevel(), level);
        level = level->GetNextLevel();
    }
    EXPECT_EQ(level->GetNextLevel(), nullptr);
    EXPECT_EQ(map->GetLevel(1)->GetPreviousLevel(), nullptr);
}

TEST_F(WorldDataModelTest, LevelInformationIsIndexedByLevelNumber)
{
    EXPECT_TRUE(world.GetMap(1)->AreDetailsLoaded());
    EXPECT_EQ(world.GetLevel(1, 3)->GetGameObjective(), 4) << "the third element, not the first";
    EXPECT_EQ(world.GetLevel(1, 4)->GetGameObjective(), 0) << "no fourth element";
    EXPECT_TRUE(world.GetLevel(1, 4)->IsHardLevel());
    EXPECT_FALSE(world.GetLevel(1, 3)->IsHardLevel());

    // Files that cannot be read change nothing and stop nothing.
    for (const char* text : {"{\"levelNums\": 3}", "[1, 2]", "{\"levelNums\": [\"3\", 3], \"gameObjectives\": 9}"}) {
        // Each text replaces the file before it is loaded again. The third is readable in part: it
        // still names level 3, but its objectives are not a list, so the objective of 4 from the
        // first file falls back to 0.
        TempFolders::Put(folders.Bundle() / WorldDataModel::GetLevelsFolder(1) / "levelInfo.dat", text);
        ::testing::internal::CaptureStderr();
        world.LoadAllLevelsDetails(1);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("levelInfo.dat"), std::string::npos) << text << log;
    }
    EXPECT_EQ(world.GetLevel(1, 3)->GetGameObjective(), 0) << "a list of another kind reads as missing";
}

TEST_F(WorldDataModelTest, DownloadedLevelFilesSetObjectivesInRange)
{
    const std::filesystem::path folder = folders.Caches() / WorldDataModel::GetLevelsFolder(1);
    // Of the five files only this one has an effect. The others hold a value out of range, a text
    // instead of a number, a level the map lacks and a name that is not a level file's.
    TempFolders::Put(folder / "level_0005.itx", R"({"gameObjective": 3})");
    TempFolders::Put(folder / "level_6.itx", R"({"gameObjective": 6})");
    TempFolders::Put(folder / "level_0007.itx", R"({"gameObjective": "2"})");
    TempFolders::Put(folder / "level_0099.itx", R"({"gameObjective": 1})");
    TempFolders::Put(folder / "notes.txt", R"({"gameObjective": 1})");
    // Starts level 6 at 2, so that a rejected value can be told from one that was reset to 0.
    world.GetLevel(1, 6)->SetGameObjective(2);
    world.GetMap(1)->ApplyLevelObjectivesFromFolder("cache://" + WorldDataModel::GetLevelsFolder(1));
    EXPECT_EQ(world.GetLevel(1, 5)->GetGameObjective(), 3);
    EXPECT_EQ(world.GetLevel(1, 6)->GetGameObjective(), 2) << "6 is out of range";
    EXPECT_EQ(world.GetLevel(1, 7)->GetGameObjective(), 0) << "not a number";
}

TEST_F(WorldDataModelTest, RemoteMapsSetTheAreasRequirements)
{
    struct Case {
        const char* settings;
        uint32_t area2Level;
        uint32_t area3Level;
        uint32_t area3Stars;
    };
    // The cases run in order on one world. The first two have no usable "maps" and must come
    // first, since they show the requirements still unset. Once "maps" is an object, an area
    // requires the last level of the area before it: 4 for area 2, 8 for area 3. A null level
    // keeps that default, a given one replaces it.
    const Case cases[] = {
        {R"({})", 0, 0, 0},
        {R"({"maps": 5})", 0, 0, 0},
        {R"({"maps": {}})", 4, 8, 0},
        {R"({"maps": {"map_base": 3}})", 4, 8, 0},
        {R"({"maps": {"map_base": {"area": {"3": {"stars": 15, "level": null}}}}})", 4, 8, 15},
        {R"({"maps": {"map_base": {"area": {"3": {"gold": 9, "level": {"map": 1, "level": 6}}}}}})", 4, 6, 0},
    };
    for (const Case& c : cases) {
        world.ApplyRemoteMapSettings(Parse(c.settings));
        EXPECT_EQ(RequiredLevel(1), 0u) << c.settings;
        EXPECT_EQ(RequiredLevel(2), c.area2Level) << c.settings;
        EXPECT_EQ(RequiredLevel(3), c.area3Level) << c.settings;
        // The stars return from 15 to 0 in the last case, so each call starts the requirements
        // afresh and does not add to the previous ones.
        EXPECT_EQ(world.GetArea(1, 3)->GetRequirement().GetStars(), c.area3Stars) << c.settings;
        EXPECT_FALSE(world.GetArea(1, 2)->HasCost()) << c.settings;
    }
    // Relies on the loop's last case still being applied. Area 2 shows the contrast: a required
    // level on its own is no cost.
    EXPECT_TRUE(world.GetArea(1, 3)->HasCost()) << "gold alone is a cost";
}

TEST_F(WorldDataModelTest, LevelsMadeOnDemandTakeTheirMapsArea)
{
    // On map 7 a new level brings its own area with the level's number, 12, as its id. That area
    // hangs on the level alone, so GetArea does not find it.
    MapDescriptionLevel* blast = world.GetOrCreateLevel(7, 12);
    ASSERT_NE(blast, nullptr);
    EXPECT_TRUE(blast->IsLevelBlastLevel());
    ASSERT_NE(blast->GetArea(), nullptr);
    EXPECT_EQ(blast->GetAreaId(), 12u);
    EXPECT_STREQ(blast->GetArea()->GetName().CStr(), "new area");
    EXPECT_EQ(world.GetArea(7, 12), nullptr) << "not in the map's table";
    EXPECT_EQ(world.GetOrCreateLevel(7, 12), blast) << "the existing record is handed back";

    EXPECT_TRUE(world.GetOrCreateLevel(9, 3)->IsChallengeTowerLevel());
    EXPECT_EQ(world.GetOrCreateLevel(5, 2)->GetArea(), nullptr) << "map 5 has no level 1";
    // Elsewhere a new level borrows the area of the map's level 1. Map 5 has no such level and
    // gives none, and map 3 does not exist, so nothing is made.
    EXPECT_EQ(world.GetOrCreateLevel(1, 40)->GetArea(), world.GetArea(1, 1)) << "the area of level 1";
    EXPECT_EQ(world.GetOrCreateLevel(3, 1), nullptr);
}

TEST(LevelQueriesTest, ObjectivesNameTheLevelsKind)
{
    MapDescriptionLevel level(1, 4, nullptr);
    EXPECT_FALSE(level.IsBossLevel());
    // One objective value decides both kinds: 1 is a boss level and 5 a rotation level. Being
    // timed is a separate flag and does not depend on it.
    level.SetGameObjective(1);
    EXPECT_TRUE(level.IsBossLevel());
    level.SetGameObjective(5);
    EXPECT_TRUE(level.IsRotationLevel());
    level.SetTimedLevel(true);
    EXPECT_TRUE(level.IsTimedLevel());
    // Map id and level number alone decide equality. The name differs here and does not count,
    // while the same number on another map does.
    EXPECT_EQ(level, MapDescriptionLevel(1, 4, nullptr, "other"));
    EXPECT_FALSE(level == MapDescriptionLevel(7, 4, nullptr));
}

} // namespace
} // namespace Kelvane::Fizzgrove
