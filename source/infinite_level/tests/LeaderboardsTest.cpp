/*
 * Tests the free functions behind the leaderboards: building the daily and weekly row lists,
 * ranking, segment file names, the mode's seeded random stream and names generated from a seed.
 * The boards are built by hand and passed in with a save record, so no service or application is
 * needed. The random stream and the name lists are shared state, so each test that uses them seeds
 * or reads its own first.
 */
#include "source/TQNUsers/Save/InfiniteLevelSaveData.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/infinite_level/LeaderboardNameGeneration.h"

#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <set>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;
namespace Utils = InfiniteLevelUtils;

// Keeps the row order, so a ranking can be compared as a plain list of numbers.
std::vector<uint32_t> Scores(const std::vector<LeaderboardEntry>& _rows)
{
    std::vector<uint32_t> scores;
    for (const LeaderboardEntry& row : _rows)
        scores.push_back(row.score);
    return scores;
}

TEST(InfiniteLevelLeaderboardTest, TheDailyBoardRanksThePracticeRowsWithThePlayersDay)
{
    LeaderboardResult practice;
    // Rows go in from the lowest score, 5, to the highest, 100, so the descending result has to
    // come from the ranking. The player's 150 then lands on top of the 20 rows, making 21.
    for (int32_t seed = 1; seed <= 20; ++seed)
        practice.GetEntries().push_back({uint32_t(seed * 5), "", "1", seed});
    InfiniteLevelSaveData record;
    record.collected_for_day = 150;
    const auto rows = Utils::GetLeaderboard(&practice, Utils::kCurrentBoard, -1, Utils::eLeaderboard_Daily, record);
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows[0].name, "You");
    EXPECT_EQ(rows[0].nameSeed, 0);
    EXPECT_EQ(rows[1].score, 100u);
    EXPECT_EQ(rows.back().score, 5u);

    // A null practice board still gives the player's own row on the daily board.
    const auto alone = Utils::GetLeaderboard(nullptr, Utils::kCurrentBoard, -1, Utils::eLeaderboard_Daily, record);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_TRUE(Utils::GetLeaderboard(&practice, Utils::kCurrentBoard, -1, 5, record).empty()) << "unknown type";
}

// The list is cut to 20 of 25 rows, and an index of 22 falls outside it. On the current board a
// row of seed 0 is then taken as the player's, or a 21st row is added, and it shows the record's
// 777. On the previous board row 3 keeps its 997, because the record already counts a different
// week.
TEST(InfiniteLevelLeaderboardTest, TheWeeklyBoardTakesTwentyRowsAndFindsOrAddsThePlayer)
{
    struct Case {
        const char* name;
        const char* board;
        int32_t playerIndex;
        int32_t ownSeedAt; // a row of seed 0 among the first 20, -1 for none
        size_t rows;
        uint32_t playerScore;
    };
    const Case cases[] = {
        {"outside the twenty, a row of seed 0", Utils::kCurrentBoard, 22, 4, 20, 777},
        {"outside the twenty, no row of seed 0", Utils::kCurrentBoard, 22, -1, 21, 777},
        {"the previous board keeps the service's score", Utils::kPreviousBoard, 3, -1, 20, 1000 - 3},
    };
    InfiniteLevelSaveData record;
    record.collected_for_week = 777;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LeaderboardResult board;
        for (int32_t i = 0; i < 25; ++i)
            board.GetEntries().push_back({uint32_t(1000 - i), "id" + std::to_string(i), "", i == c.ownSeedAt ? 0 : 100 + i});
        const auto rows = Utils::GetLeaderboard(&board, c.board, c.playerIndex, Utils::eLeaderboard_Weekly, record);
        ASSERT_EQ(rows.size(), c.rows);
        size_t players = 0;
        for (const LeaderboardEntry& row : rows) {
            if (row.name != "You")
                continue;
            ++players;
            EXPECT_EQ(row.score, c.playerScore);
        }
        EXPECT_EQ(players, 1u);
        // Compares the scores with a copy sorted from highest to lowest; sorting over reverse
        // iterators gives that order.
        EXPECT_EQ(Scores(rows), [&] {
            auto sorted = Scores(rows);
            std::sort(sorted.rbegin(), sorted.rend());
            return sorted;
        }());
    }
    LeaderboardResult empty;
    // An empty weekly board stays empty, even though the record holds 777 bubbles; no lone player
    // row is made as on the daily board.
    EXPECT_TRUE(Utils::GetLeaderboard(&empty, Utils::kCurrentBoard, 0, Utils::eLeaderboard_Weekly, record).empty());
}

TEST(InfiniteLevelLeaderboardTest, RanksCompareScoresUnsignedAndSegmentsAreNamedByDifficulty)
{
    // 4000000000 does not fit a signed 32-bit number. Compared as signed it would be -294967296
    // and come last instead of first.
    std::vector<LeaderboardEntry> rows{{5, "a", "", 1}, {4000000000u, "b", "", 2}, {7, "c", "", 3}};
    Utils::RankEntries(rows);
    EXPECT_EQ(Scores(rows), (std::vector<uint32_t>{4000000000u, 7, 5}));
    EXPECT_EQ(Utils::GetSegmentFileName(3, 12), "InfiniteLevel_HARD_12.itx");
    EXPECT_EQ(Utils::GetSegmentFileName(2, 7), "InfiniteLevel_MEDIUM_7.itx");
}

TEST(InfiniteLevelLeaderboardTest, TheModesStreamRepeatsForASeed)
{
    // Pinned: every device must draw these for seed 7.
    Utils::SeedRandom(7);
    std::vector<int32_t> first;
    for (int i = 0; i < 4; ++i)
        first.push_back(Utils::GetRandomInRange(1, 100));
    // A change to the generator or to how it maps onto the range breaks these values, and with
    // them the draws shared between devices.
    EXPECT_EQ(first, (std::vector<int32_t>{48, 69, 26, 68}));
    Utils::SeedRandom(7);
    EXPECT_EQ(Utils::GetRandomInRange(1, 100), first[0]);
}

TEST(LeaderboardNameGenerationTest, ASeedGivesOneNameWhateverCameBefore)
{
    LeaderboardNameGeneration::Read(Parse(R"({"prefix": ["Brave", "Sleepy", "Gusty"],
                                              "postfix": ["Owl", "Wren", "Heron", "Kingfisher"]})"));
    const std::string name = LeaderboardNameGeneration::GenerateName(12);
    // These names are thrown away; they only move the random state, to show that the later call
    // for seed 12 starts afresh from its own seed.
    for (int32_t seed = 1; seed <= 20; ++seed)
        LeaderboardNameGeneration::GenerateName(seed);
    EXPECT_EQ(LeaderboardNameGeneration::GenerateName(12), name);
    EXPECT_EQ(name, "Gusty Wren");
}

TEST(LeaderboardNameGenerationTest, ThePostfixDrawReachesOnePastWhatFits)
{
    // A 7-code-point prefix leaves room for 10: three postfixes fit, and the draw also
    // reaches the 11-long fourth, so an 18-code-point name can occur.
    LeaderboardNameGeneration::Read(Parse(R"({"prefix": ["Nimbléé"], "postfix": ["Owl", "Starling", "Kingfisher", "Nightingale", "Woodpeckerish"]})"));
    // The postfixes are 3, 8, 10, 11 and 13 long, in rising order. Lengths count code points: in
    // bytes the prefix would be 9, leaving room for 8, and the 11-long one could not be reached.
    // 200 seeds are enough to meet all four names, and the 13-long one must not appear.
    std::set<std::string> names;
    for (int32_t seed = 1; seed <= 200; ++seed)
        names.insert(LeaderboardNameGeneration::GenerateName(seed));
    EXPECT_EQ(names, (std::set<std::string>{"Nimbléé Owl", "Nimbléé Starling", "Nimbléé Kingfisher", "Nimbléé Nightingale"}));

    // An empty prefix list, a missing postfix list and a document that is no object all give the
    // fallback, not half a name. It also shows that a read drops the earlier lists.
    for (const char* lists : {R"({"prefix": [], "postfix": ["Owl"]})", R"({"prefix": ["Brave"]})", "[]"}) {
        LeaderboardNameGeneration::Read(Parse(lists));
        EXPECT_EQ(LeaderboardNameGeneration::GenerateName(3), LeaderboardNameGeneration::kFallbackName) << lists;
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
