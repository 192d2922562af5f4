/*
 * Checks the level file rules from three sides: the levels under assets/levels/map_base must pass,
 * inline documents with one key changed must fail with a given finding, and broken fixture files
 * must fail with their path, place and problem in the text. CheckWith builds the inline documents
 * by swapping one key into a passing level, while files go through CheckLevelFile. Expected
 * findings are matched as prefixes, so the text after them is free to vary. Asset and fixture
 * paths are relative, so the tests must run from the directory that holds assets and testdata.
 */
#include "source/game/levelfile/LevelFileRules.h"

#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace Kelvane::Fizzgrove;

namespace {

// A level that passes, with one key replaced or added.
std::vector<std::string> CheckWith(const std::string& _key, const std::string& _value)
{
    // Rising scores, a pool that covers the one layout colour and a single row of eleven codes:
    // this document must stay free of findings, or tests that break one key would meet another
    // problem first.
    Json::Value root = Testing::Parse(R"({"version": 1, "gameObjective": 0, "numShots": 30, "bronzeScore": 100,
        "silverScore": 200, "goldScore": 300, "packColours": ["blue"], "packColourPool": ["blue"],
        "bubbles": ["2,2,2,2,2,2,2,2,2,2,2"]})");
    // An empty key leaves the document as it is. The value is parsed as JSON, so a text value
    // needs its own quotes inside the C++ string.
    if (!_key.empty())
        root[_key] = Testing::Parse(_value);
    return CheckLevel(root);
}

} // namespace

TEST(LevelFileRules, AuthoredLevelsPass)
{
    int levels = 0;
    for (const auto& entry : std::filesystem::directory_iterator("assets/levels/map_base")) {
        if (entry.path().extension() != ".itx")
            continue; // the map's level information lives beside its levels
        ++levels;
        for (const std::string& finding : CheckLevelFile(entry.path().string(), true)) {
            ADD_FAILURE() << finding;
        }
    }
    // Without this floor the loop above would also pass on a directory with no .itx file in it.
    EXPECT_GE(levels, 10);
    EXPECT_TRUE(CheckWith("", "").empty());
}

TEST(LevelFileRules, AShippedLevelLeavesTheLastCellOfItsShiftedRowsEmpty)
{
    // Rows 2 and 4 are shifted: row 2 ends in a bubble, row 4 in an empty cell; row 1 may fill its last cell.
    const Json::Value root = Testing::Parse(R"({"bubbles": ["2,2,2,2,2,2,2,2,2,2,2", "2,2,2,2,2,2,2,2,2,2,3",
        "2,2,2,2,2,2,2,2,2,2,2", "2,2,2,2,2,2,2,2,2,2, 0"]})");
    // Row 4 ends in " 0", so a code with a leading space must still read as an empty cell. The
    // document has no key but "bubbles", and this check must not report the others as absent.
    const std::vector<std::string> findings = CheckLevelFitsScreen(root);
    ASSERT_EQ(findings.size(), 1u) << testing::PrintToString(findings);
    EXPECT_EQ(findings[0].rfind("row 2: the last cell of a shifted row stands half past the screen's right edge", 0),
              0u)
        << findings[0];
}

TEST(LevelFileRules, BrokenFixturesNameFileRowAndProblem)
{
    const struct {
        const char* file;
        const char* finding;
    } cases[] = {
        {"row_of_13.itx", "row 2: 13 codes where a row holds exactly 11; the rows after it would shift"},
        {"real_where_integer.itx", "\"numShots\": 3.0 where an integer is due"},
        {"code_0x13F.itx", "row 2: code 319 (0x13F) names no bubble"},
        {"pool_shorter_than_colours.itx", "\"packColourPool\": 2 colours for 3 layout colours"},
        {"timed_endless.itx", "\"gameObjective\": a timed level cannot be an endless level"},
    };
    for (const auto& fixture : cases) {
        const std::string path = std::string("testdata/levels/") + fixture.file;
        const std::vector<std::string> findings = CheckLevelFile(path);
        // Exactly one finding is due, so a fixture must hold a single fault. The message tests for
        // an empty list first because back() on one is undefined.
        ASSERT_EQ(findings.size(), 1u) << (findings.empty() ? path : findings.back());
        EXPECT_EQ(findings[0].rfind(path + ": " + fixture.finding, 0), 0u) << findings[0];
    }
    // Past the JSON reader's nesting limit, where it throws.
    const std::string nested
        = (std::filesystem::temp_directory_path() / ("levelcheck-nested-" + std::to_string(getpid()) + ".itx"))
              .string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before CheckLevelFile opens it.
    std::ofstream(nested) << std::string(1000, '[');
    const std::vector<std::string> findings = CheckLevelFile(nested);
    // Removed before the assertions, since a failing ASSERT returns at once and would leave the
    // file behind.
    std::filesystem::remove(nested);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].rfind(nested + ": not JSON: ", 0), 0u) << findings[0];
}

TEST(LevelFileRules, KeysOfTheWrongKindOrPurposeAreFound)
{
    // 4294967296 is 2^32 and would become 0 if cut to 32 bits; 65541 is 65536 + 5 and would become
    // 5 in 16 bits. Both must be judged at full width.
    const struct {
        const char* key;
        const char* value;
        const char* finding;
    } cases[] = {
        {"disabledScrollDownBuffer", "2", "\"disabledScrollDownBuffer\": unknown key"},
        {"rotationLevel", "1", "\"rotationLevel\": 1 where true or false is due"},
        {"version", "2", "\"version\": 2 where the game reads only the integer 1"},
        {"numShots", "4294967296", "\"numShots\": 4294967296 where an integer is due"},
        {"gameBossBehaviour", "\"../../save\"", "\"gameBossBehaviour\": \"../../save\" is not a plain file name"},
        {"packColours", "[\"blue\", \"teal\"]", "\"packColours\": \"teal\" is not a colour"},
        {"bubbles", "[\"2,2,2,2,2,2,2,2,2,2,x\"]", "row 1: \"x\" is not a cell code"},
        {"gameObjective", "2", "\"gameObjective\": the pig objective needs pigs (code 31)"},
        {"gameObjective", "5", "\"gameObjective\": the rotating-board objective 5 and \"gameType\" 1 go together"},
        {"silverScore", "50", "\"bronzeScore\": star scores must rise"},
        {"jellies", "[{\"x\": 1.5, \"y\": 2}]", "\"jellies\": {\"x\":1.5,\"y\":2} where"},
        {"movingRocks", "[{\"x\": 65541, \"y\": 2}]", "\"movingRocks\": {\"x\":65541,\"y\":2} does not fit"},
    };
    for (const auto& bad : cases) {
        // Only the first finding is compared, so one bad key may cause further ones.
        const std::vector<std::string> findings = CheckWith(bad.key, bad.value);
        ASSERT_FALSE(findings.empty()) << bad.key << " " << bad.value;
        EXPECT_EQ(findings[0].rfind(bad.finding, 0), 0u) << findings[0];
    }
}

TEST(LevelFileRules, CellCodesAndRowsReadAsTheGameDecodesThem)
{
    // 0x105 pink with the collectible flag; 0x12D the event bubble; 0x10D a mushroom that
    // flags turn into nothing; 0x100 no base code; 52 above the plain codes.
    const struct {
        int64_t code;
        bool valid;
    } codes[] = {{0, true}, {8, true}, {51, true}, {52, false}, {0x105, true}, {0x12D, true}, {0x240029, true},
                 {0x10D, false}, {0x100, false}, {0x13F, false}, {-1, false}};
    for (const auto& entry : codes)
        EXPECT_EQ(IsValidCellCode(entry.code), entry.valid) << entry.code;
    EXPECT_EQ(SplitLevelRow("1,,2"), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(IsLevelInteger(Testing::Parse("7")));
    EXPECT_FALSE(IsLevelInteger(Testing::Parse("7.0")));
    EXPECT_EQ(LevelColourFromName("dud"), 7);
    // Colour names are matched with their case: the capital letter makes this an unknown name.
    EXPECT_EQ(LevelColourFromName("Dud"), 0);
}
