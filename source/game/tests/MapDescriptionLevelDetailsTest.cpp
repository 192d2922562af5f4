/*
 * Turns small JSON level files into level details and checks which values are taken, refused or
 * replaced. A test writes its files into a temporary bundle, has LoadLevel read one by map folder
 * and file name, then compares the public fields or the board that GetLevelData hands out. The
 * later tests share two files of equal content and lay remote settings, a balance or setter calls
 * over them, so the load has to come first and the override second. A refused load answers a bare
 * false, so the tests tell one reason from another by the text logged to stderr.
 */
#include "engine/IO/tests/TempFolders.h"
#include "source/game/MapDescriptionLevelDetails.h"
#include "source/network/Leaderboards/LevelBalanceManager.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Cell = PositionTemplate<short>;
using Engine::Testing::TempFolders;

// gtest builds a new fixture for each test, so the details a test loads or changes never reach the
// next one.
class MapDescriptionLevelDetailsTest : public ::testing::Test {
protected:
    // _path is relative to the bundle, where the loader's own "world/..." paths start.
    void Put(const std::string& _path, const std::string& _text) { TempFolders::Put(m_folders.Bundle() / _path, _text); }

    TempFolders m_folders;
    MapDescriptionLevelDetails m_details;
};

TEST_F(MapDescriptionLevelDetailsTest, LoadsTheLevelOfTheMapAndHandsOutItsBoard)
{
    // The two rows hold 11 numbers each, fewer than the 13 columns expected below, so this file
    // also shows how short rows are laid out.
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
    // The file has no featherScoreKarro, and the 300 expected for all four equals its gold score.
    // The 250 given as featherScoreSkeen shows up nowhere.
    EXPECT_EQ(std::vector<int32_t>(std::begin(m_details.featherScores), std::end(m_details.featherScores)),
              (std::vector<int32_t>{300, 300, 300, 300}))
        << "without a balance every bird takes the first feather score";
    EXPECT_EQ(m_details.gameObjective, 4);
    EXPECT_EQ(m_details.background, 12);
    EXPECT_TRUE(m_details.hardLevel);
    EXPECT_EQ(m_details.columns, 13);
    EXPECT_EQ(m_details.rows, 2);
    EXPECT_EQ(m_details.puzzleHeight, 8);
    EXPECT_EQ(m_details.gameBossBehaviour, "tusk");
    // Built from the number passed to LoadLevel, padded to five digits, and the file's
    // gameObjective: 3 and 4 give lev_00003_obj4.
    EXPECT_STREQ(m_details.levelIdentifier.CStr(), "lev_00003_obj4");
    EXPECT_STREQ(m_details.levelTip.CStr(), "levelTip default string");
    EXPECT_EQ(m_details.packColours.GetCount(), 2u);

    std::vector<int32_t> cells;
    int32_t rows = 0;
    std::vector<Cell> rocks;
    std::vector<Cell> jellies;
    ASSERT_TRUE(m_details.GetLevelData(cells, rows, rocks, jellies));
    EXPECT_EQ(rows, 2);
    // Two rows of 13 columns make 26 cells, although the file lists only 22 numbers.
    ASSERT_EQ(cells.size(), 26u);
    // The rows are read as one run without padding between them: 11 numbers of the first row, then
    // the 0 and the 17 of the second, put the 17 at index 12. Padding each row to 13 would have
    // put it at 14.
    EXPECT_EQ(cells[12], 17);
    EXPECT_EQ(rocks, std::vector<Cell>{Cell(2, 1)});
    EXPECT_EQ(jellies, (std::vector<Cell>{Cell(4, 0), Cell(5, 0)}));

    // A copy takes the lists with it.
    const MapDescriptionLevelDetails copy = m_details;
    EXPECT_EQ(copy.packColours.GetCount(), 2u);
}

TEST_F(MapDescriptionLevelDetailsTest, NamesThatAreNotPlainAreRefused)
{
    // This file lies outside the bundle and the next one at a proper place inside it, so the cases
    // below try names around files that do exist.
    TempFolders::Put(m_folders.Root() / "secret.itx", R"({"version": 1, "bubbles": ["1"]})");
    Put("world/map_base/levels/level_0001.itx", R"({"version": 1, "bubbles": ["1"]})");
    // Either part can be refused: parent steps, slashes of both kinds, an empty part, a lone dot
    // and a scheme prefix. The last folder needs its length of 10 spelled out, because a string
    // built from the bare literal would end at the zero byte and become the valid "map_base".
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
        // A missing file makes LoadLevel answer false as well, so only this text proves that the
        // name was what stopped it.
        EXPECT_NE(log.find("is not a plain"), std::string::npos) << log;
        EXPECT_FALSE(m_details.loaded);
    }
    // The same object still loads a plain name after all the refusals.
    EXPECT_TRUE(m_details.LoadLevel(1, "map_base", "level_0001"));
}

TEST_F(MapDescriptionLevelDetailsTest, LevelsThatCannotBePlayedAreNotLoaded)
{
    // Objective 1 is the timed one, as the message expected below tells, and it cannot be combined
    // with an endless level.
    Put("world/m/levels/timed_endless.itx", R"({"version": 1, "gameObjective": 1, "isInfiniteLevel": true,
        "bubbles": ["1,1,1,1,1,1,1,1,1,1,1"]})");
    Put("world/m/levels/empty.itx", R"({"version": 1})");
    std::vector<int32_t> cells;
    int32_t rows = 0;
    std::vector<Cell> rocks;
    std::vector<Cell> jellies;

    // gtest allows one stderr capture at a time, so each one is ended by GetCapturedStderr before
    // the next begins.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_details.LoadLevel(5, "m", "timed_endless"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "MapDescriptionLevelDetails::LoadLevel - Can't have a Timed infinite Level! "
                  "(world/m/levels/timed_endless.itx)"),
              std::string::npos);
    // After a failed load there is no board to hand out, whatever the reason for the failure.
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
    // Relative to the working directory, so the test has to run from the source tree;
    // directory_iterator throws if the folder is not there.
    const std::filesystem::path authored = "assets/levels/map_base";
    int32_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(authored)) {
        if (entry.path().extension() != ".itx")
            continue; // the map's level information lives beside its levels
        // The stem carries the level number after its underscore: level_0004 gives "0004" and so
        // 4. A stem without digits there makes stoi throw.
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        std::filesystem::create_directories(m_folders.Bundle() / "world/map_base/levels");
        // The loader reads from the bundle, so each authored file is copied there under its own
        // name first.
        std::filesystem::copy_file(entry.path(), m_folders.Bundle() / "world/map_base/levels" / entry.path().filename());
        testing::internal::CaptureStderr();
        EXPECT_TRUE(m_details.LoadLevel(std::stoi(name.substr(name.find('_') + 1)), "map_base", name));
        std::vector<int32_t> cells;
        int32_t rows = 0;
        std::vector<Cell> rocks;
        std::vector<Cell> jellies;
        EXPECT_TRUE(m_details.GetLevelData(cells, rows, rocks, jellies));
        // A whole board fills every row to 13 columns, so 2 rows would need 26 cells.
        EXPECT_EQ(cells.size(), size_t(rows) * 13u);
        // Read last, so that anything GetLevelData logs counts as well as what LoadLevel logs.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ++count;
    }
    // Without this the test would pass on a folder that holds no levels at all.
    EXPECT_GE(count, 10);
}


// Level 12 of the main map: 10 columns, 1000/2000/3000, 20 shots, four feather scores.
class LevelOverridesTest : public MapDescriptionLevelDetailsTest {
protected:
    // Runs once the base fixture has its folders. The numbers 12 and 123 differ in length, so the
    // lookups by padded name are tried with two zeros and with one.
    LevelOverridesTest()
    {
        for (const char* name : {"level_0012", "level_0123"})
            Put(std::string("world/map_base/levels/") + name + ".itx",
                R"({"version": 1, "numShots": 20, "bronzeScore": 1000, "silverScore": 2000, "goldScore": 3000,
                "featherScoreKarro": 3500, "featherScoreSkeen": 3600, "background": 5,
                "bubbles": ["1,1,2,2,0,0,7,7,1,1", "2,2,1,1,0,0,7,7,2,2"]})");
    }
    void Load(int32_t _level, const std::string& _settings)
    {
        // Four digits with leading zeros, as the files are named: 12 gives level_0012. The 16
        // bytes hold the prefix, up to nine digits and the closing zero.
        char name[16];
        std::snprintf(name, sizeof(name), "level_%04d", _level);
        // A failed ASSERT leaves only this helper, and the calling test goes on with whatever the
        // details hold.
        ASSERT_TRUE(m_details.LoadLevel(_level, "map_base", name, Testing::Parse(_settings)));
    }
    std::vector<int32_t> Scores() const
    {
        // The order every expected list below follows: bronze, silver, gold, the first and the
        // last of the four feather scores, shots.
        return {m_details.bronzeScore, m_details.silverScore, m_details.goldScore, m_details.featherScores[0],
                m_details.featherScores[3], m_details.shots};
    }
};

TEST_F(LevelOverridesTest, TheRemoteEntryOfTheLevelReplacesWholeNumbersOnly)
{
    // The entry is looked up by the padded name, so the 99 shots under level_12 are not used.
    // Bronze and silver are not in the entry and keep the file's 1000 and 2000, while the one
    // feather score reaches both birds listed.
    Load(12, R"({"game": {"levels": {"level_0012": {"shots": 31, "gold_score": 9000, "feather_score_karro": 4000,
        "hardLevel": true, "background": "7"}, "level_12": {"shots": 99}}}})");
    EXPECT_EQ(Scores(), (std::vector<int32_t>{1000, 2000, 9000, 4000, 4000, 31}));
    EXPECT_TRUE(m_details.hardLevel);
    EXPECT_EQ(m_details.background, 5) << "a text is not a number";

    // Loading again starts from the file: shots are 20 here, not the 31 of the load before.
    Load(123, R"({"game": {"levels": {"level_0123": {"shots": "40"}}}})");
    EXPECT_EQ(m_details.shots, 20) << "shots as a string are ignored";
}

TEST_F(LevelOverridesTest, TheBalanceReplacesShotsAndScoresAndRestoringPutsTheFilesValuesBack)
{
    Load(12, "{}");
    // The four scores are bronze, silver, gold and one feather score for every bird; 25 is the
    // shots.
    m_details.ApplyLevelBalance(LevelBalance{12, 25, {100, 200, 300, 400}});
    EXPECT_EQ(Scores(), (std::vector<int32_t>{100, 200, 300, 400, 400, 25}));
    m_details.RestoreLevelBalance();
    EXPECT_EQ(Scores(), (std::vector<int32_t>{1000, 2000, 3000, 3500, 3500, 20}));
}

TEST_F(LevelOverridesTest, SettersTakeOnlyValuesThatFitTheLevel)
{
    Load(12, "{}");
    struct Case {
        int32_t bronze, silver, gold;
        std::vector<int32_t> expected;
    };
    // The cases build on each other, so their order matters. A zero or negative number leaves its
    // threshold alone. 100, 50, 300 would put silver below bronze, and none of the three is taken.
    // The last case's silver of 4000 fits under gold only because the first case raised gold to
    // 5000.
    const Case thresholds[] = {{0, 0, 5000, {1000, 2000, 5000}},
                               {100, 50, 300, {1000, 2000, 5000}},
                               {-5, 0, 0, {1000, 2000, 5000}},
                               {0, 4000, 0, {1000, 4000, 5000}}};
    for (const Case& c : thresholds) {
        m_details.SetScoreThresholds(c.bronze, c.silver, c.gold);
        EXPECT_EQ((std::vector<int32_t>{m_details.bronzeScore, m_details.silverScore, m_details.goldScore}), c.expected)
            << c.bronze << " " << c.silver << " " << c.gold;
    }
    m_details.SetShots(0);
    EXPECT_EQ(m_details.shots, 20);

    // Set by hand so that the cell counts below are judged against rows of ten.
    m_details.columns = 10;
    m_details.SetBubbles("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,52,1,2,3,4,5");
    EXPECT_FALSE(m_details.cellsOverridden) << "25 cells on 10 columns";
    // The empty piece between the two commas is skipped: 10 numbers before it and 8 after it put
    // 51 at index 18, and the total of 20 makes two rows.
    m_details.SetBubbles("1,2,3,4,5,6,7,8,9,10,,11,12,13,14,15,16,17,18,51,52");
    ASSERT_TRUE(m_details.cellsOverridden);
    EXPECT_EQ(m_details.rows, 2);
    EXPECT_EQ(m_details.cells[18], 51);
    EXPECT_EQ(m_details.cells[19], 0) << "52 is no cell kind";
    m_details.SetRandomColours("");
    EXPECT_TRUE(m_details.randomColoursOverridden);
    EXPECT_TRUE(m_details.randomColours.empty());
    // In this text form x is counted one lower than in the cells, so 3,4 becomes Cell(4, 4) while
    // y stays. The incomplete (7) still yields an entry, Cell(0, 0).
    m_details.SetMovingRocks("(3,4)(5, 6)(7)");
    EXPECT_EQ(m_details.movingRocks, (std::vector<Cell>{Cell(4, 4), Cell(6, 6), Cell(0, 0)}));

    // Called first so that there are values for the refused call after it to leave standing; the
    // last argument is the one read back below.
    m_details.SetSkipRules(false, 5, 6, 3);
    m_details.SetSkipRules(true, 0, 0, 0);
    EXPECT_FALSE(m_details.skipAllowed) << "allowed with three zeros changes nothing";
    EXPECT_EQ(m_details.skipNumConsecutiveLost, 3);
    m_details.SetLevelTip("");
    EXPECT_STREQ(m_details.levelTip.CStr(), "levelTip default string");

    std::vector<int32_t> cells;
    int32_t rows = 0;
    std::vector<Cell> rocks;
    std::vector<Cell> jellies;
    ASSERT_TRUE(m_details.GetLevelData(cells, rows, rocks, jellies));
    // GetLevelData hands out the overriding cells in place of the file's, and the three rocks
    // include the one from the incomplete entry.
    EXPECT_EQ(cells, m_details.cells);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(rocks.size(), 3u);
}

TEST_F(LevelOverridesTest, TheMapsEntryOfAMainMapLevelAppliesAtLoading)
{
    // Here the key is the plain number 12, not level_0012. The numShots of -4 is passed over, so
    // shots stay 20. The raw string needs its json delimiter because the jellies text contains a
    // bracket followed by a quote, which would end an undelimited one.
    Load(12, R"json({"maps": {"map_base": {"level": {"12": {"bronzeScore": 1500, "numShots": -4, "levelTip": "Aim high",
        "skipAllowed": true, "skipNumConsecutiveLost": 4, "jellies": "(0,1)"}}}}})json");
    EXPECT_EQ(Scores(), (std::vector<int32_t>{1500, 2000, 3000, 3500, 3500, 20}));
    EXPECT_STREQ(m_details.levelTip.CStr(), "Aim high");
    EXPECT_TRUE(m_details.skipAllowed);
    EXPECT_EQ(m_details.skipNumConsecutiveLost, 4);
    // The text form again: x goes up by one, so 0,1 becomes Cell(1, 1).
    EXPECT_EQ(m_details.jellies, std::vector<Cell>{Cell(1, 1)});
}

} // namespace
} // namespace Kelvane::Fizzgrove
