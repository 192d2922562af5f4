/*
 * Writes small level files into temporary bundle and cache folders, loads them through
 * LevelData::Load, and checks the return value, the stderr log and the parsed fields. Most of the
 * cases sit in one table that a single test walks, so a new parsing rule usually needs just a new
 * row. Two further tests build their input in code: one exceeds the limit on listed positions, the
 * other tries paths that Load must refuse. In each test the folders are made and filled before
 * Load runs, and stderr is captured around that call because the log text is part of what is
 * checked.
 */
#include "engine/IO/tests/TempFolders.h"
#include "source/game/LevelData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Testing::TempFolders;

// Copies the set in its iteration order, so a comparison with a plain vector checks the order as
// well as the members, and a failure prints the numbers.
std::vector<int32_t> Colours(const LevelData::ColourSet& _set)
{
    return std::vector<int32_t>(_set.begin(), _set.end());
}

// One level file: its bundled copy, a cached copy, and what loading it gives.
struct LevelCase {
    // Serves as trace label and as file name, so it must be unique: all cases share the same
    // folders, and a repeated name could pick up the cached copy an earlier case left behind.
    const char* name;
    const char* bundled; // null: no bundled copy
    const char* cached;  // null: no cached copy
    // Handed to Load. When the file gives no identifier, one is built from this number: 7 becomes
    // 00007, 123456 keeps its last five digits as 23456, and -42 becomes -00042.
    int32_t levelNumber;
    bool loads;
    // Text the log must show ("" for none expected).
    const char* logged;
    // Null where nothing is to be inspected, as in the cases that fail to load. It runs after a
    // successful load only.
    std::function<void(const LevelData&)> check;
};

// Each row stands alone, in no required order. Bubble code 31 raises the collection target by one
// per occurrence, on top of the file's value or the default: 5 with three of them gives 8, and the
// default 1 with three gives 4.
const LevelCase kCases[] = {
    {"version alone", R"({"version": 1})", nullptr, 1, true, "",
     [](const LevelData& _level) {
         // From here on the values are the defaults a field takes when its key is absent; later
         // cases rely on them to show that a value was rejected.
         EXPECT_EQ(_level.puzzleHeight, 8);
         EXPECT_EQ(_level.bounty, 1);
         EXPECT_EQ(_level.collectionTarget, 1);
         EXPECT_EQ(_level.background, 1);
         EXPECT_TRUE(_level.packLockRandomToPackColours);
         EXPECT_STREQ(_level.levelIdentifier.CStr(), "lev_00001_obj0");
         EXPECT_EQ(_level.rows, 0);
         EXPECT_TRUE(_level.cells.empty());
         EXPECT_EQ(_level.numShots, 0);
         EXPECT_EQ(_level.featherScores[3], 0);
         EXPECT_FALSE(_level.isInfiniteLevel);
         EXPECT_EQ(_level.packColours.GetCount(), 0u);
         EXPECT_TRUE(_level.gameBossBehaviour.empty());
     }},
    {"version 2", R"({"version": 2, "numShots": 5})", nullptr, 1, false, "\"version\" is 2 where the integer 1 is due",
     nullptr},
    {"no version", R"({"numShots": 5})", nullptr, 1, false, "no \"version\"", nullptr},
    {"version 1.0", R"({"version": 1.0})", nullptr, 1, false, "\"version\" is 1.0", nullptr},
    {"not an object", "[1, 2]", nullptr, 1, false, "not a JSON object", nullptr},
    {"not JSON", "{\"version\": 1,", nullptr, 1, false, "unreadable or not JSON", nullptr},
    {"missing", nullptr, nullptr, 1, false, "missing", nullptr},
    {"cached copy wins", R"({"version": 1, "numShots": 5})", R"({"version": 1, "numShots": 9})", 1, true, "",
     [](const LevelData& _level) { EXPECT_EQ(_level.numShots, 9); }},
    {"broken cached copy", R"({"version": 1, "numShots": 5})", "{\"version\": 1, \"numShots\": 9", 1, true,
     "cache://world/test/levels/broken cached copy.itx: unreadable or not JSON; the bundled copy is read instead",
     [](const LevelData& _level) { EXPECT_EQ(_level.numShots, 5); }},
    {"cached copy of another version", R"({"version": 1, "numShots": 5})", R"({"version": 2, "numShots": 9})", 1, true,
     "the bundled copy is read instead", [](const LevelData& _level) { EXPECT_EQ(_level.numShots, 5); }},
    {"feathers follow gold", R"({"version": 1, "goldScore": 3000})", nullptr, 1, true, "",
     [](const LevelData& _level) {
         // With no feather score in the file, all of them fall back to the gold score.
         for (int32_t score : _level.featherScores)
             EXPECT_EQ(score, 3000);
     }},
    {"feathers follow the one before", R"({"version": 1, "goldScore": 3000, "featherScoreKarro": 2500,
        "featherScoreFlitz": 2000})",
     nullptr, 1, true, "",
     [](const LevelData& _level) {
         // A missing score copies its predecessor, not gold: 2500 is given and fills the second
         // place, 2000 is given and fills the fourth. Gold's 3000 appears nowhere because the
         // first score is present.
         EXPECT_EQ(std::vector<int32_t>(std::begin(_level.featherScores), std::end(_level.featherScores)),
                   (std::vector<int32_t>{2500, 2500, 2000, 2000}));
     }},
    {"rows of 3, 14 and 12 values",
     R"({"version": 1, "bubbles": ["1,2,3", "1,2,3,4,5,6,7,8,1,2,3,4,5,6", "8,7,6,5,4,3,2,1,8,7,6,5"]})", nullptr, 1,
     true, "row 1 holds 3 values where 11 are due",
     [](const LevelData& _level) {
         ASSERT_EQ(_level.rows, 3);
         // Storage is 13 cells for each of the 3 rows, although the rows are packed end to end and
         // may use less: 11 + 13 + 12 = 36 here, which leaves 3 zeros at the tail.
         ASSERT_EQ(_level.cells.size(), 39u);
         // 11 entries, then 13 (the 14th value dropped), then 12, then zeros.
         const std::vector<int32_t> expected = {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0,                  //
                                                1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5,            //
                                                8, 7, 6, 5, 4, 3, 2, 1, 8, 7, 6, 5, 0, 0, 0};
         EXPECT_EQ(_level.cells, expected);
     }},
    {"pieces between commas", R"({"version": 1, "bubbles": ["1,,2, 3x,y,,,,,,,,,,,,4", 7]})", nullptr, 1, true,
     "row 2 holds 0 values",
     [](const LevelData& _level) {
         // Empty pieces skipped, leading spaces and trailing text ignored, no digits read as 0;
         // a row that is no text is empty.
         const std::vector<int32_t> expected = {1, 2, 3, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
         // The first row yields five values and is padded with zeros to 11. The second entry, the
         // number 7, still counts as a row, so the size is 2 * 13 = 26.
         EXPECT_EQ(_level.cells, expected);
     }},
    {"pigs add to the target", R"({"version": 1, "collectionTarget": 5,
        "bubbles": ["31,1,31,1,1,1,1,1,1,1,1", "31,0,0,0,0,0,0,0,0,0,0"]})",
     nullptr, 1, true, "", [](const LevelData& _level) { EXPECT_EQ(_level.collectionTarget, 8); }},
    {"pigs add to the default target", R"({"version": 1, "bubbles": ["31,31,31,0,0,0,0,0,0,0,0"]})", nullptr, 1, true,
     "", [](const LevelData& _level) { EXPECT_EQ(_level.collectionTarget, 4); }},
    {"flagged codes keep their bits", R"({"version": 1, "bubbles": ["2147483699,4294967295,-5,0,0,0,0,0,0,0,0"]})",
     nullptr, 1, true, "",
     [](const LevelData& _level) {
         // 2147483699 is 2^31 + 51, too large for a signed 32-bit cell, so it is stored as a
         // negative number with the same bits. The cast back to unsigned compares those bits;
         // clamping while parsing would lose the low part.
         EXPECT_EQ(uint32_t(_level.cells[0]), 2147483699u);
         EXPECT_EQ(uint32_t(_level.cells[1]), 4294967295u);
         EXPECT_EQ(_level.cells[2], -5);
     }},
    {"colour sets", R"({"version": 1, "packColours": ["dud", "dud", "blue", "teal"], "packColourPool": ["Blue", 3,
        "aqua", "yellow"], "packRandomColourPool": "green"})",
     nullptr, 1, true, "",
     [](const LevelData& _level) {
         // The repeated "dud" is held once, so four names leave three values.
         EXPECT_EQ(Colours(_level.packColours), (std::vector<int32_t>{7, 2, 0}));
         EXPECT_EQ(Colours(_level.packColourPool), (std::vector<int32_t>{0, 1, 8}));
         // A bare string where a list is due gives an empty set and does not fail the load.
         EXPECT_EQ(_level.packRandomColourPool.GetCount(), 0u);
     }},
    {"identifier of a rotating level", R"({"version": 1, "gameObjective": 2, "gameType": 1})", nullptr, 7, true, "",
     [](const LevelData& _level) { EXPECT_STREQ(_level.levelIdentifier.CStr(), "lev_00007_obj2_rot"); }},
    {"identifier keeps five digits", R"({"version": 1, "gameObjective": 13, "levelIdentifier": ""})", nullptr, 123456,
     true, "", [](const LevelData& _level) { EXPECT_STREQ(_level.levelIdentifier.CStr(), "lev_23456_obj3"); }},
    {"identifier of a negative level", R"({"version": 1, "gameObjective": -1})", nullptr, -42, true, "",
     [](const LevelData& _level) { EXPECT_STREQ(_level.levelIdentifier.CStr(), "lev_-00042_obj-1"); }},
    {"identifier given", R"({"version": 1, "levelIdentifier": "boss_1"})", nullptr, 7, true, "",
     [](const LevelData& _level) { EXPECT_STREQ(_level.levelIdentifier.CStr(), "boss_1"); }},
    {"values of other types take the defaults", R"({"version": 1, "numShots": 3.0, "puzzleHeight": 3.0,
        "goldScore": 2147483648, "background": "4", "bounty": true, "hardLevel": 1, "rotationLevel": "true",
        "packLockRandomToPackColours": 0, "gameBossBehaviour": 5, "tutorialNum": 300})",
     nullptr, 1, true, "",
     [](const LevelData& _level) {
         // 3.0 is a whole number but not written as an integer, so it is rejected here and for the
         // height below.
         EXPECT_EQ(_level.numShots, 0);
         EXPECT_EQ(_level.puzzleHeight, 8);
         // 2147483648 is one past the largest signed 32-bit value; the default is taken instead of
         // a wrapped negative.
         EXPECT_EQ(_level.goldScore, 0);
         EXPECT_EQ(_level.background, 1);
         EXPECT_EQ(_level.bounty, 1);
         // Numbers do not stand in for booleans: the 1 given here leaves false, and the 0 given
         // for packLockRandomToPackColours leaves its default of true.
         EXPECT_FALSE(_level.hardLevel);
         EXPECT_FALSE(_level.rotationLevel);
         EXPECT_TRUE(_level.packLockRandomToPackColours);
         EXPECT_TRUE(_level.gameBossBehaviour.empty());
         // An integer, kept in 8 bits.
         EXPECT_EQ(_level.tutorialNum, 44);
     }},
    {"values read", R"({"version": 1, "numShots": 30, "bronzeScore": 1, "silverScore": 2, "goldScore": 3,
        "levelTimeSecs": 90, "gameObjective": 1, "disabledScrollUpBuffer": 2, "disabledScrollDownBufffer": 3,
        "rotationLevel": true, "isInfiniteLevel": true, "hasInfiniteShotsOrTime": true, "hardLevel": true,
        "packLockRandomToPackColours": false, "gameBossBehaviour": "tusk", "bounty": 4, "background": 0})",
     nullptr, 1, true, "",
     [](const LevelData& _level) {
         EXPECT_EQ(_level.numShots, 30);
         // Packs three scores into one number, 1 + 20 + 300 = 321, so two scores read into each
         // other's fields would change the sum.
         EXPECT_EQ(_level.bronzeScore + _level.silverScore * 10 + _level.goldScore * 100, 321);
         EXPECT_EQ(_level.levelTimeSecs, 90);
         EXPECT_EQ(_level.gameObjective, 1);
         EXPECT_EQ(_level.disabledScrollUpBuffer, 2);
         // The JSON key has the same triple f as the field. Respelling one side alone would break
         // the match between file and test.
         EXPECT_EQ(_level.disabledScrollDownBufffer, 3);
         EXPECT_TRUE(_level.rotationLevel && _level.isInfiniteLevel && _level.hasInfiniteShotsOrTime);
         EXPECT_TRUE(_level.hardLevel);
         EXPECT_FALSE(_level.packLockRandomToPackColours);
         EXPECT_EQ(_level.gameBossBehaviour, "tusk");
         EXPECT_EQ(_level.bounty, 4);
         // Zero differs from the default of 1, which shows that an explicit 0 is kept and not
         // taken for a missing value.
         EXPECT_EQ(_level.background, 0);
     }},
    {"rocks and jellies", R"({"version": 1, "movingRocks": [{"x": 3, "y": 2}, {"x": 1.5}, 7],
        "jellies": [{"x": 32767, "y": -32768}]})",
     nullptr, 1, true, "",
     [](const LevelData& _level) {
         // Malformed entries keep their place in the list: 1.5 is no integer and y is absent, so
         // both become 0, and the bare 7 becomes (0, 0) too.
         EXPECT_EQ(_level.movingRocks,
                   (std::vector<PositionTemplate<short>>{{3, 2}, {0, 0}, {0, 0}}));
         // Both ends of the signed 16-bit range are still accepted; the next case steps past them.
         EXPECT_EQ(_level.jellies, (std::vector<PositionTemplate<short>>{{32767, -32768}}));
     }},
    // 65541 would wrap to column 5, a cell on the board.
    {"blockers past 16 bits", R"({"version": 1, "movingRocks": [{"x": 65541, "y": 0}, {"x": 4, "y": 1}],
        "jellies": [{"x": 2, "y": -32769}]})",
     nullptr, 1, true,
     "level file world/test/levels/blockers past 16 bits.itx: \"movingRocks\" entry 1 (x 65541, y 0) does not fit a "
     "16-bit column and row; skipped",
     [](const LevelData& _level) {
         // Unlike a malformed entry, one out of range is dropped, so the second rock moves up to
         // the front.
         EXPECT_EQ(_level.movingRocks, (std::vector<PositionTemplate<short>>{{4, 1}}));
         // -32769 is one below the 16-bit minimum; a single bad coordinate drops the whole entry.
         EXPECT_TRUE(_level.jellies.empty());
     }},
};

TEST(LevelDataLoad, ReadsEachFileOfTheTable)
{
    TempFolders folders;
    for (const LevelCase& level : kCases) {
        SCOPED_TRACE(level.name);
        const std::string path = std::string("world/test/levels/") + level.name + ".itx";
        if (level.bundled)
            TempFolders::Put(folders.Bundle() / path, level.bundled);
        if (level.cached)
            TempFolders::Put(folders.Caches() / path, level.cached);
        LevelData data;
        // The capture has to start before Load and be collected before the next case, since only
        // one stderr capture can be active at a time.
        testing::internal::CaptureStderr();
        const bool loaded = data.Load(level.levelNumber, path);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, level.loads);
        if (level.logged[0] != '\0') {
            EXPECT_NE(log.find(level.logged), std::string::npos) << log;
        }
        // Whatever the reason for a failure, the log must also say that it concerns a level file.
        if (!level.loads) {
            EXPECT_NE(log.find("level file "), std::string::npos) << log;
        }
        // A load with no expected text must be silent, so a case that loads with a warning has to
        // name that warning in its row.
        if (level.loads && level.logged[0] == '\0') {
            EXPECT_EQ(log, "");
        }
        // Tests the actual result, not the expected one, so an unexpected failure is reported
        // above without checking the fields of data that never loaded.
        if (loaded && level.check)
            level.check(data);
    }
}

TEST(LevelDataLoad, PositionsPastTheLimitAreCutWithALogLine)
{
    TempFolders folders;
    std::string rocks;
    // y repeats the entry's index, which makes each position identifiable after the cut, while x
    // cycles through 0 to 12.
    for (int i = 0; i < 300; ++i)
        rocks += std::string(i ? "," : "") + R"({"x": )" + std::to_string(i % 13) + R"(, "y": )" + std::to_string(i)
               + "}";
    TempFolders::Put(folders.Bundle() / "rocks.itx", R"({"version": 1, "movingRocks": [)" + rocks + "]}");
    LevelData data;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(data.Load(1, "rocks.itx"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("level file rocks.itx: \"movingRocks\" lists 300 entries; the first 256 are kept"),
              std::string::npos)
        << log;
    // Must stop the test on a mismatch, because back() on an empty vector is undefined.
    ASSERT_EQ(data.movingRocks.size(), 256u);
    // The last one kept is index 255, at (8, 255), so the cut removes the tail. Had the first 44
    // been dropped instead, this would be (0, 299).
    EXPECT_EQ(data.movingRocks.back(), PositionTemplate<short>(255 % 13, 255));
}

TEST(LevelDataLoad, PathsThatLeaveTheResourceRootAreRefused)
{
    TempFolders folders;
    // This file and the one below are valid levels, so a path that did reach either would load and
    // fail the test.
    TempFolders::Put(folders.Root() / "secret.itx", R"({"version": 1})");
    TempFolders::Put(folders.Bundle() / "level.itx", R"({"version": 1})");
    // The explicit length of 11 keeps the embedded NUL and the x after it. Without it the string
    // would end at the NUL and name the valid level.itx.
    for (const std::string& path : {std::string("../secret.itx"), std::string("world/../../secret.itx"),
                                   std::string("/etc/passwd"), std::string("ram://level.itx"),
                                   std::string("level.itx\0x", 11)}) {
        SCOPED_TRACE(path);
        LevelData data;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(data.Load(1, path));
        // Checking the message separates a refusal from an ordinary missing file, for which Load
        // returns false as well.
        EXPECT_NE(testing::internal::GetCapturedStderr().find("not a plain relative path; refused"),
                  std::string::npos);
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
