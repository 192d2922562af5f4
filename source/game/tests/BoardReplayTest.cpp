#include "source/game/BoardHash.h"
#include "source/game/tests/BoardTesting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;

// Twenty shots under level_0001's six rows: row 6 from the left, then row 7.
constexpr const char* kShots = "1,6,1,1;2,6,1,2;3,6,1,3;4,6,1,4;5,6,1,5;6,6,1,6;7,6,1,7;8,6,1,8;9,6,1,1;10,6,1,2;"
                               "11,6,1,3;1,7,1,4;2,7,1,5;3,7,1,6;4,7,1,7;5,7,1,8;6,7,1,1;7,7,1,2;8,7,1,3;9,7,1,4";

// The hash of level_0001, seed 7, kShots. It changes whenever what a level, a seed
// and a list of shots make of the board changes: when that is intended, take the
// new value from
//   build/test/bin/board_replay level_0001 7 "<kShots>"
// and say in the commit why the board comes out differently.
constexpr const char* kGoldenHash = "de4b9a41158449e7";

// Runs the replay driver as a process of its own; its one line of output.
std::string RunDriver(int32_t _seed)
{
    const std::string command = std::string(KELVANE_BOARD_REPLAY) + " level_0001 " + std::to_string(_seed) + " \""
                              + kShots + "\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "";
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = pclose(pipe);
    if (!read || status != 0)
        return "";
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

class BoardReplayTest : public ::testing::Test {
protected:
    BoardReplayTest() { EXPECT_TRUE(ParseShots(kShots, m_shots)); }

    std::string Replay(int32_t _seed) { return FormatBoardHash(ReplayLevel(m_rig, "level_0001", _seed, m_shots)); }

    BundleFolders m_bundle{KELVANE_BUNDLE};
    BoardRig m_rig;
    std::vector<ReplayShot> m_shots;
};

TEST_F(BoardReplayTest, ALevelASeedAndShotsGiveOneHashInEveryProcessAndAfterARestart)
{
    ASSERT_EQ(m_shots.size(), 20u);
    const std::string first = RunDriver(7);
    ASSERT_EQ(first.size(), 16u);
    EXPECT_EQ(RunDriver(7), first);
    // The same board played again in this process, after a restart of the level.
    EXPECT_EQ(Replay(7), first);
    EXPECT_EQ(Replay(7), first);
    EXPECT_NE(Replay(8), first);
}

TEST_F(BoardReplayTest, TheShippedFirstLevelKeepsItsGoldenHash)
{
    EXPECT_EQ(Replay(7), kGoldenHash);
}

TEST(BoardReplayShots, MalformedListsAreRefused)
{
    std::vector<ReplayShot> shots;
    EXPECT_TRUE(ParseShots("1,2,1,3;", shots));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].cell, Cell(1, 2));
    EXPECT_FALSE(ParseShots("1,2,1", shots));
    EXPECT_FALSE(ParseShots("1,2,1,3x", shots));
}

} // namespace
} // namespace Kelvane::Fizzgrove
