/*
 * Checks how the mode's configuration is read from JSON and how the clock helpers split time. The
 * configuration cases pass parsed literals to a data manager's Read, the file first and the
 * overrides second, and compare what the getters return. The clock cases use fixed times, so they
 * do not depend on the machine's date.
 */
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/infinite_level/InfiniteLevelUtils.h"

#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>
#include <json/json.h>

namespace Kelvane::Fizzgrove {
namespace {

using Testing::Parse;
namespace Utils = InfiniteLevelUtils;

// A Sunday at 12:00 UTC, and a Wednesday at 23:59:30.
constexpr uint32_t kSundayNoon = 1797163200;
constexpr uint32_t kWednesdayLate = 1797465570;

// NORMAL is not a known tier and drops out. Groups are numbered from 1 by first appearance: HARD
// is tier 3 in group 1, EASY is tier 1 in group 2, and the second HARD adds a turn to the order
// but no group.
TEST(InfiniteLevelDataManagerTest, TheDifficultyOrderIsRebuiltOnEveryReadAndUnknownNamesAreLeftOut)
{
    InfiniteLevelDataManager data;
    data.Read(Parse(R"({"LevelConstructionData": {"difficultyOrder": ["HARD", "EASY", "NORMAL", "HARD"]}})"),
              Json::Value());
    // Held by reference across both reads, so the later checks see the second Read's results
    // through the same object.
    const InfiniteLevelData& level = data.GetLevelData();
    EXPECT_EQ(level.tierOrder, (std::vector<int32_t>{3, 1, 3}));
    EXPECT_EQ(level.tierGroups, (std::map<int32_t, int32_t>{{3, 1}, {1, 2}}));
    EXPECT_EQ(level.levelUnlocked, 20);

    data.Read(Parse(R"({"LevelConstructionData": {"difficultyOrder": ["MEDIUM"], "levelUnlocked": 35}})"), Json::Value());
    EXPECT_EQ(level.tierOrder, (std::vector<int32_t>{2}));
    EXPECT_EQ(level.tierGroups, (std::map<int32_t, int32_t>{{2, 1}}));
    EXPECT_EQ(level.levelUnlocked, 35);
}

TEST(InfiniteLevelDataManagerTest, AnOverrideReplacesItsWholeBlockAndTheWeeklyKeysLastAcrossReads)
{
    const Json::Value file = Parse(R"({
        "TicketData": {"startingTickets": 4, "freeTickets": 3, "refreshPeriodSeconds": 60, "ticketCost": 2},
        "WeeklyFeatureData": {"isEnabled": true, "showRealLeaderboard": true, "startDay": 2, "resetPeriodMinutes": 1440},
        "BucketData": {"threshold": 40, "bubblesToFire": [{"weight": 5, "bubbleType": 7}, {"weight": 0, "bubbleType": 8},
                                                          {"weight": 1, "bubbleType": 9}]}})");
    InfiniteLevelDataManager data;
    data.Read(file, Parse(R"({"InfiniteLevel_TicketData": {"tickets": {"freeTickets": 9}}})"));
    const InfiniteLevelDataManager::TicketData& tickets = data.GetTicketData();
    // None of the file's 4, 3, 60 and 2 come through, and neither does the 9, which sits under
    // "tickets": these are the defaults.
    EXPECT_EQ(tickets.startingTickets, 0);
    EXPECT_EQ(tickets.freeTickets, 1);
    EXPECT_EQ(tickets.refreshPeriodSeconds, 1);
    EXPECT_EQ(tickets.ticketCost, 10);
    EXPECT_TRUE(data.IsRealWeeklyLeaderboardShown());

    const InfiniteLevelData& level = data.GetLevelData();
    ASSERT_EQ(level.bubblesToFire.size(), 2u) << "the weightless entry is dropped";
    // Sorted lightest first: type 9 with weight 1 stands before type 7 with weight 5, and the
    // total is 6.
    EXPECT_EQ(level.bubblesToFire[0].bubbleType, 9u);
    EXPECT_EQ(level.bubblesToFire[1].bubbleType, 7u);
    EXPECT_EQ(level.totalWeight, 6u);

    data.Read(Parse(R"({})"), Parse(R"({"InfiniteLevel_WeeklyFeatureData": {"WeeklyFeatureData": {"isEnabled": false}},
        "InfiniteLevel_BucketData": {"BucketData": {"threshold": 0}}})"));
    const InfiniteLevelDataManager::WeeklyFeatureData& weekly = data.GetWeeklyFeatureData();
    // The override sets isEnabled alone; the other three values are still those of the first Read.
    EXPECT_FALSE(weekly.isEnabled);
    EXPECT_TRUE(weekly.showRealLeaderboard);
    EXPECT_EQ(weekly.startDay, 2);
    EXPECT_EQ(weekly.resetPeriodMinutes, 1440u);
    EXPECT_FALSE(data.IsRealWeeklyLeaderboardShown());
    EXPECT_EQ(level.threshold, 99999) << "a threshold of 0 would divide by zero";
    // The bucket block does not carry over as the weekly keys do: an override without
    // bubblesToFire empties the list.
    EXPECT_TRUE(level.bubblesToFire.empty());
}

// A whole value in range is converted, so true reads as 1 and 3.0 as 3. A fraction, a string, null
// or a number out of range gives the default, which is 0 for startDay and 10080 for the period.
TEST(InfiniteLevelDataManagerTest, ValuesOfAnotherTypeOrOutOfRangeReadAsDefaults)
{
    struct Case {
        const char* weekly;
        uint16_t startDay;
        uint32_t periodMinutes;
    };
    const Case cases[] = {
        {R"({"startDay": true, "resetPeriodMinutes": 60})", 1, 60},
        {R"({"startDay": 3.0, "resetPeriodMinutes": 2.5})", 3, 10080},
        {R"({"startDay": -1e30, "resetPeriodMinutes": 18446744073709551615})", 0, 10080},
        {R"({"startDay": 1e30, "resetPeriodMinutes": "60"})", 0, 10080},
        {R"({"startDay": "2", "resetPeriodMinutes": null})", 0, 10080},
    };
    for (const Case& c : cases) {
        // A new manager for each case, since weekly keys outlast a read and a value from the case
        // before could pass for this one's.
        InfiniteLevelDataManager data;
        data.Read(Parse(std::string(R"({"WeeklyFeatureData": )") + c.weekly + "}"), Json::Value());
        EXPECT_EQ(data.GetWeeklyFeatureData().startDay, c.startDay) << c.weekly;
        EXPECT_EQ(data.GetWeeklyFeatureData().resetPeriodMinutes, c.periodMinutes) << c.weekly;
    }
    InfiniteLevelDataManager data;
    data.Read(Parse(R"({"LevelConstructionData": {"toastTiers": [18446744073709551615, -1, 5, "7", 2.5], "levelUnlocked": 4294967295},
                        "TicketData": {"freeTickets": true, "ticketCost": -3}})"),
              Json::Value());
    // List entries are judged one by one, so the four bad ones do not cost the list its 5.
    EXPECT_EQ(data.GetLevelData().toastTiers, (std::vector<uint32_t>{5}));
    // 4294967295 is past the signed 32-bit range, so the default stays.
    EXPECT_EQ(data.GetLevelData().levelUnlocked, 20);
    EXPECT_EQ(data.GetTicketData().freeTickets, 1);
    // Negative but in range, so it is kept as given.
    EXPECT_EQ(data.GetTicketData().ticketCost, -3);
}

TEST(InfiniteLevelDataManagerTest, RewardTiersGiveTheirRequirementsAndScreenData)
{
    InfiniteLevelDataManager data;
    data.Read(Parse(R"({"RewardTierData": {
        "dailRandomRewards": {"requirements": [100, 200], "rewardTiers": [
            {"rewardID": "gold", "rewardAmount": 5, "weights": [1, 1]},
            {"rewardID": ["gold", "fireball"], "rewardAmount": [1, 2], "weights": [1, 1]}]},
        "weeklyRandomRewards": {"requirements": [1, 3], "rewardTiers": [
            {"rewardID": ["gold", "fireball"], "rewardAmount": [50, 2], "weights": [1, 0]},
            {"rewardID": "gold", "rewardAmount": 5, "weights": [0, 1]}]}}})"),
              Json::Value());
    EXPECT_EQ(data.GetRewardRequirement(Utils::eRecurrence_Daily, 1), 200u);
    EXPECT_EQ(data.GetRewardRequirement(Utils::eRecurrence_Weekly, 0), 1u);
    // An index past the end, a negative one and an unknown recurrence give the largest 32-bit
    // value, so a tier that does not exist does not look like one already reached.
    for (const auto& [recurrence, index] : {std::pair{0, 2}, {1, 2}, {0, -1}, {2, 0}})
        EXPECT_EQ(data.GetRewardRequirement(recurrence, index), 0xFFFFFFFFu) << recurrence << " " << index;

    // A bundle is not one daily tier, and one reward is not a weekly bundle: both are left out.
    const auto weekly = data.GetRewardTier(Utils::eRecurrence_Weekly, {0, 1});
    // One slot per requested index: a tier that was left out holds its place as an empty list, so
    // results match the indices by position.
    ASSERT_EQ(weekly.size(), 2u);
    ASSERT_EQ(weekly[0].size(), 2u);
    EXPECT_EQ(weekly[0][1].m_rewardId, "fireball");
    EXPECT_TRUE(weekly[1].empty());
    const auto daily = data.GetRewardTier(Utils::eRecurrence_Daily, {0});
    ASSERT_EQ(daily.size(), 1u);
    ASSERT_EQ(daily[0].size(), 1u);
    EXPECT_EQ(daily[0][0].m_text, "x5");
    EXPECT_TRUE(data.GetRewardTier(7, {0}).empty());
}

// Sunday noon with a Monday start is 6.5 days into the period and leaves half a day; with a Sunday
// start it is the other way round. Wednesday 23:59:30 is 345570 seconds into the week, and with
// periods of one day 345570 % 86400 = 86370 leaves 30.
TEST(InfiniteLevelClockTest, ResetsAndPeriods)
{
    struct Case {
        const char* name;
        uint32_t time;
        bool weekly;
        uint16_t startDay;
        uint32_t periodMinutes;
        uint32_t secondsToReset;
    };
    const Case cases[] = {
        {"daily at 23:59:30", kWednesdayLate, false, 0, 10080, 30},
        {"weekly from Monday on Sunday noon", kSundayNoon, true, 1, 10080, 12 * 3600},
        {"weekly from Sunday on Sunday noon", kSundayNoon, true, 0, 10080, 7 * 86400 - 12 * 3600},
        {"daily periods", kWednesdayLate, true, 0, 1440, 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utils::GetNextResetAt(c.time, c.weekly, c.startDay, c.periodMinutes) - c.time, c.secondsToReset) << c.name;

    // The week from Monday changes at the reset the clock gives.
    const uint32_t reset = Utils::GetNextResetAt(kSundayNoon, true, 1, 10080);
    // The last second before the reset is in period 2970 and the reset itself in 2971.
    EXPECT_EQ(Utils::GetWeekAt(reset - 1, 1, 10080) + 1, Utils::GetWeekAt(reset, 1, 10080));
    EXPECT_EQ(Utils::GetWeekAt(kSundayNoon, 0, 10080), Utils::GetWeekAt(kSundayNoon + 6 * 86400, 0, 10080));
    EXPECT_EQ(Utils::GetWeekAt(kSundayNoon, 0, 0), 0u);
    // Time 1 lies before the first Sunday, where the subtraction would wrap; a period of 0 returns
    // before reaching it.
    EXPECT_EQ(Utils::GetWeekAt(1, 0, 0), 0u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
