#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/infinite_level/InfiniteLevelSaveData.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

TEST(InfiniteLevelSegments, PlacedInListOrderRoundAgainAndCounted)
{
    InfiniteLevelManager manager;
    EXPECT_EQ(manager.NextSegmentIndex(), 0) << "no list: the level's own page";
    manager.SetLevelNames({"a", "b", "c"});
    std::vector<int32_t> pages;
    for (int i = 0; i < 5; ++i)
        pages.push_back(manager.NextSegmentIndex());
    EXPECT_EQ(pages, (std::vector<int32_t>{1, 2, 0, 1, 2}));
    EXPECT_EQ(manager.GetPlacedSegmentCount(), 6u);
}

TEST(InfiniteLevelDailyTiers, TheTiersFromTheLastReachedOnThatTheDaysCountReaches)
{
    struct Case {
        const char* name;
        int16_t reachedBefore;
        uint32_t collected;
        std::vector<int32_t> extras;
        int16_t reachedAfter;
    };
    const Case cases[] = {
        {"after a reset", -1, 5, {3, 5}, 2},
        {"none reached", -1, 2, {}, -1},
        {"the first already reached", 1, 40, {5, 40}, 3},
        {"all reached", 3, 1000, {}, 3},
    };
    InfiniteLevelManager manager;
    manager.SetChosenDailyTiers({{3, "coins", 50}, {5, "gems", 2}, {40, "lives", 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InfiniteLevelSaveData record;
        record.award_Reached = c.reachedBefore;
        record.collected_for_day = c.collected;
        std::vector<int32_t> extras;
        for (const PendingEventReward& reward : manager.GrantReachedDailyTiers(record)) {
            EXPECT_EQ(reward.type, PendingEventReward::kInfiniteLevelDaily);
            extras.push_back(reward.extra);
        }
        EXPECT_EQ(extras, c.extras);
        EXPECT_EQ(record.award_Reached, c.reachedAfter);
    }
    EXPECT_EQ(manager.GetDailyRequirement(3), 0xFFFFFFFFu);
    EXPECT_EQ(manager.GetDailyRequirement(-1), 0xFFFFFFFFu);
}

TEST(InfiniteLevelWeeklyScore, ARunWithoutABoardPostsNothing)
{
    InfiniteLevelManager manager;
    InfiniteLevelSaveData record;
    manager.GetLeaderboard().SubmitScore(30, "", record);
    EXPECT_EQ(record.GetScorePost().identifier, "");
    EXPECT_EQ(record.GetScorePost().score, 0u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
