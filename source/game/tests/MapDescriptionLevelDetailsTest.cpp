#include "engine/IO/tests/TempFolders.h"
#include "source/game/MapDescriptionLevelDetails.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Cell = PositionTemplate<short>;
using Engine::Testing::TempFolders;

class MapDescriptionLevelDetailsTest : public ::testing::Test {
protected:
    void Put(const std::string& _path, const std::string& _text) { TempFolders::Put(m_folders.Bundle() / _path, _text); }

    TempFolders m_folders;
    MapDescriptionLevelDetails m_details;
};

TEST_F(MapDescriptionLevelDetailsTest, LoadsTheLevelOfTheMapAndHandsOutItsBoard)
{
    Put("world/map_base/levels/level_0003.itx", R"({"version": 1, "numShots": 25, "bronzeScore": 100,
        "silverScore": 200, "goldScore": 300, "featherScoreSkeen": 250, "gameObjective": 4, "background": 12,
        "hardLevel": true, "gameBossBehaviour": "tusk", "packColours": ["blue", "dud"],
        "bubbles": ["1,1,2,2,0,0,7,7,1,1,2", "0,17,0,0,0,0,0,0,0,0,0"], "movingRocks": [{"x": 2, "y": 1}],
        "jellies": [{"x": 4, "y": 0}, {"x": 5, "y": 0}]})");
    ASSERT_TRUE(m_details.LoadLevel(3, "map_base", "level_0003"));
    EXPECT_TRUE(m_details.loaded);
    EXPECT_EQ(m_details.filePath, "world/map_base/levels/level_0003.itx");
    EXPECT_EQ(m_details.shots, 25);
    EXPECT_EQ(m_details.bronzeScore + m_details.silverScore + m_details.goldScore, 600);
    EXPECT_EQ(std::vector<int32_t>(std::begin(m_details.featherScores), std::end(m_details.featherScores)),
              (std::vector<int32_t>{300, 250, 250, 250}));
    EXPECT_EQ(m_details.gameObjective, 4);
    EXPECT_EQ(m_details.background, 12);
    EXPECT_TRUE(m_details.hardLevel);
    EXPECT_EQ(m_details.columns, 13);
    EXPECT_EQ(m_details.rows, 2);
    EXPECT_EQ(m_details.puzzleHeight, 8);
    EXPECT_EQ(m_details.gameBossBehaviour, "tusk");
    EXPECT_STREQ(m_details.levelIdentifier.CStr(), "lev_00003_obj4");
    EXPECT_STREQ(m_details.levelTip.CStr(), "levelTip default string");
    EXPECT_EQ(m_details.packColours.GetCount(), 2u);

    std::vector<int32_t> cells;
    int32_t rows = 0;
    std::vector<Cell> rocks;
    std::vector<Cell> jellies;
    ASSERT_TRUE(m_details.GetLevelData(cells, rows, rocks, jellies));
    EXPECT_EQ(rows, 2);
    ASSERT_EQ(cells.size(), 26u);
    EXPECT_EQ(cells[12], 17);
    EXPECT_EQ(rocks, std::vector<Cell>{Cell(2, 1)});
    EXPECT_EQ(jellies, (std::vector<Cell>{Cell(4, 0), Cell(5, 0)}));

    // A copy takes the lists with it.
    const MapDescriptionLevelDetails copy = m_details;
    EXPECT_EQ(copy.packColours.GetCount(), 2u);
}

TEST_F(MapDescriptionLevelDetailsTest, NamesThatAreNotPlainAreRefused)
{
    TempFolders::Put(m_folders.Root() / "secret.itx", R"({"version": 1, "bubbles": ["1"]})");
    Put("world/map_base/levels/level_0001.itx", R"({"version": 1, "bubbles": ["1"]})");
    const std::pair<std::string, std::string> cases[] = {
        {"../..", "secret"}, {"map_base/../..", "secret"}, {"map_base", "../../../secret"}, {"map_base", "a/b"},
        {"map_base", "a\\b"}, {"", "level_0001"},          {"map_base", ""},               {".", "level_0001"},
        {"cache:", "level_0001"}, {"rom://world", "level_0001"}, {std::string("map_base\0x", 10), "level_0001"},
    };
    for (const auto& [folder, name] : cases) {
        SCOPED_TRACE(folder + " / " + name);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(m_details.LoadLevel(1, folder, name));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("is not a plain"), std::string::npos) << log;
        EXPECT_FALSE(m_details.loaded);
    }
    EXPECT_TRUE(m_details.LoadLevel(1, "map_base", "level_0001"));
}

TEST_F(MapDescriptionLevelDetailsTest, LevelsThatCannotBePlayedAreNotLoaded)
{
    Put("world/m/levels/timed_endless.itx", R"({"version": 1, "gameObjective": 1, "isInfiniteLevel": true,
        "bubbles": ["1,1,1,1,1,1,1,1,1,1,1"]})");
    Put("world/m/levels/empty.itx", R"({"version": 1})");
    std::vector<int32_t> cells;
    int32_t rows = 0;
    std::vector<Cell> rocks;
    std::vector<Cell> jellies;

    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_details.LoadLevel(5, "m", "timed_endless"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "MapDescriptionLevelDetails::LoadLevel - Can't have a Timed infinite Level! "
                  "(world/m/levels/timed_endless.itx)"),
              std::string::npos);
    EXPECT_FALSE(m_details.GetLevelData(cells, rows, rocks, jellies));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_details.LoadLevel(5, "m", "missing"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("level file world/m/levels/missing.itx: missing"),
              std::string::npos);
    EXPECT_FALSE(m_details.GetLevelData(cells, rows, rocks, jellies));

    // Loaded, but with no board to hand out.
    ASSERT_TRUE(m_details.LoadLevel(5, "m", "empty"));
    EXPECT_FALSE(m_details.GetLevelData(cells, rows, rocks, jellies));
}

// The levels we ship read without a word logged and with a whole board.
TEST_F(MapDescriptionLevelDetailsTest, EveryAuthoredLevelLoads)
{
    const std::filesystem::path authored = "assets/levels/map_base";
    int32_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(authored)) {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        std::filesystem::create_directories(m_folders.Bundle() / "world/map_base/levels");
        std::filesystem::copy_file(entry.path(), m_folders.Bundle() / "world/map_base/levels" / entry.path().filename());
        testing::internal::CaptureStderr();
        EXPECT_TRUE(m_details.LoadLevel(std::stoi(name.substr(name.find('_') + 1)), "map_base", name));
        std::vector<int32_t> cells;
        int32_t rows = 0;
        std::vector<Cell> rocks;
        std::vector<Cell> jellies;
        EXPECT_TRUE(m_details.GetLevelData(cells, rows, rocks, jellies));
        EXPECT_EQ(cells.size(), size_t(rows) * 13u);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ++count;
    }
    EXPECT_GE(count, 10);
}

} // namespace
} // namespace Kelvane::Fizzgrove
