/*
 * Exercises the infinite-level record through JSON and through merging with another copy. The
 * round trip distinguishes a key that is absent, which leaves the field as it was, from one that
 * is present but empty, which overwrites it. The merge test passes the current week and day to
 * MergeAt itself, so its results do not depend on the clock.
 */
#include "source/TQNUsers/Save/InfiniteLevelSaveData.h"

#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;

TEST(InfiniteLevelSaveDataRecords, AFreshRecordRoundTripsAndKeepsAnAbsentIdentifier)
{
    InfiniteLevelSaveData record;
    Json::Value json;
    record.Serialise(json);
    EXPECT_EQ(json["day"].asInt(), -1);
    EXPECT_EQ(json["award_Reached"].asInt(), -1);
    EXPECT_FALSE(json.isMember("score_post_score"));
    record.weekly_leaderboard_identifier = "board";
    record.ReadJson(json);
    EXPECT_EQ(record.weekly_leaderboard_identifier, "") << "present and empty";
    record.weekly_leaderboard_identifier = "board";
    record.ReadJson(Parse(R"({"day": 4})"));
    EXPECT_EQ(record.weekly_leaderboard_identifier, "board") << "absent keeps it";

    record.SetScorePost("w1", 50);
    // The lower score for the same identifier is ignored: 50 followed by 40 leaves 50.
    record.SetScorePost("w1", 40);
    EXPECT_EQ(record.GetScorePost().score, 50u);
    record.SetRewardRequestId("w0");
    record.Serialise(json);
    InfiniteLevelSaveData loaded;
    loaded.Deserialise(json);
    EXPECT_EQ(loaded.GetScorePost().identifier, "w1");
    EXPECT_EQ(loaded.GetRewardRequestId(), "w0");
}

TEST(InfiniteLevelSaveDataRecords, MergeTakesTheBetterOfTodayAndThisWeekOnly)
{
    InfiniteLevelSaveData record;
    record.day = 100;
    record.week = 7;
    record.collected_for_day = 200;
    record.collected_for_week = 900;
    record.background_identifier = 4;
    const Json::Value today = Parse(R"({"day": 100, "week": 7, "collected_for_day": 300,
        "collected_for_week": 800, "background_identifier": 2})");
    record.MergeAt(today, 7, 100);
    // The second merge of the same copy shows that values are compared and not summed: the day
    // stays at 300 and the week at 900.
    record.MergeAt(today, 7, 100);
    EXPECT_EQ(record.collected_for_day, 300u);
    EXPECT_EQ(record.collected_for_week, 900u);
    EXPECT_EQ(record.background_identifier, 2);

    record.MergeAt(Parse(R"({"day": 99, "week": 7, "collected_for_day": 999, "collected_for_week": 1000})"), 7, 100);
    EXPECT_EQ(record.collected_for_day, 300u) << "yesterday's copy";
    EXPECT_EQ(record.collected_for_week, 1000u) << "still this week";

    record.background_identifier = 0;
    record.MergeAt(Parse(R"({"day": 100, "background_identifier": 5})"), 7, 100);
    // The record holds 0 and the copy 5, yet the result is 1, neither of the two.
    EXPECT_EQ(record.background_identifier, 1);
}

} // namespace
} // namespace Kelvane::Fizzgrove
