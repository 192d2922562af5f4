/*
 * Checks the per-level statistics: numbers and strings stored by id, plus lists of the daily stats
 * and achievements that the player reports through signals. Finish works out the end time, play
 * time and completion percentage, then freezes the stored values, and Reset empties everything and
 * lifts the freeze. The report lists stand outside the freeze, so they keep growing after Finish.
 */
#include "source/game/base/GameStats.h"

#include "engine/Core/Time.h"
#include "source/map/model/WorldDataModel.h"

#include <gtest/gtest.h>

#include <limits>

namespace Kelvane::Fizzgrove {
namespace {

using Challenge = DailyChallengesSaveData::eChallenge;
using Achievement = TQNPlayer::eAchievement;

class GameStatsTest : public ::testing::Test {
protected:
    // The order of these three matters: each is built from the one before it and destroyed ahead
    // of it.
    WorldDataModel m_world;
    TQNPlayer m_player{m_world};
    GameStats m_stats{m_player};
};

TEST_F(GameStatsTest, AbsentIdsReadZeroAndAddStoresTheDelta)
{
    EXPECT_EQ(m_stats.GetStat(18), 0);
    EXPECT_TRUE(m_stats.GetStringStat(2).IsEmpty());
    // The first add finds no entry and stores 3, the second brings it to 5.
    m_stats.AddToStat(18, 3);
    m_stats.AddToStat(18, 2);
    EXPECT_EQ(m_stats.GetStat(18), 5);
    m_stats.SetStat(18, -4);
    EXPECT_EQ(m_stats.GetStat(18), -4);
    m_stats.SetStringStat(1, "summary_win_screen");
    m_stats.SetStringStat(1, "quit_level_screen");
    EXPECT_EQ(m_stats.GetStringStat(1), Engine::String("quit_level_screen"));
}

TEST_F(GameStatsTest, FinishFreezesEveryWriteUntilReset)
{
    m_stats.SetStat(7, 1);
    m_stats.SetStringStat(0, "map");
    m_stats.Finish();
    m_stats.SetStat(7, 9);
    m_stats.AddToStat(7, 1);
    // Id 60 has no value yet, so this shows that a frozen add creates no entry either.
    m_stats.AddToStat(60, 1);
    m_stats.SetStringStat(0, "other");
    EXPECT_EQ(m_stats.GetStat(7), 1);
    EXPECT_EQ(m_stats.GetStat(60), 0);
    EXPECT_EQ(m_stats.GetStringStat(0), Engine::String("map"));

    m_stats.Reset(nullptr);
    EXPECT_EQ(m_stats.GetStat(7), 0);
    m_stats.SetStat(7, 9);
    EXPECT_EQ(m_stats.GetStat(7), 9);
}

TEST_F(GameStatsTest, FinishWritesTimesAndASaturatingCompletionPercentage)
{
    struct Case {
        int32_t objective;
        uint32_t doneId;
        uint32_t totalId;
        int32_t done;
        int32_t total;
        int32_t percent;
    };
    // The objective picks which two ids are read, and the percentage is done x 100 / total with
    // the fraction dropped: 7 of 8 gives 87. A zero total gives 0 for 0 done, otherwise the limit
    // with the sign of done, and a result too large for 32 bits stops at the limit. Objective 9
    // has no pair of its own, so 3 of 6 still gives 0.
    const Case cases[] = {
        {0, 5, 4, 0, 0, 0},
        {0, 5, 4, 3, 0, std::numeric_limits<int32_t>::max()},
        {0, 5, 4, -3, 0, std::numeric_limits<int32_t>::min()},
        {1, 14, 13, 1, 3, 33},
        {2, 7, 6, 5, 5, 100},
        {3, 5, 4, 2, 6, 33},
        {4, 9, 8, 7, 8, 87},
        {5, 3, 2, 6, 6, 100},
        {5, 3, 2, 2147483647, 1, std::numeric_limits<int32_t>::max()},
        {9, 5, 4, 3, 6, 0},
    };
    for (const Case& c : cases) {
        // The previous round's Finish froze the values, so without this reset the writes below
        // would be ignored.
        m_stats.Reset(nullptr);
        m_stats.SetStat(GameStats::kObjectiveType, c.objective);
        m_stats.SetStat(c.doneId, c.done);
        m_stats.SetStat(c.totalId, c.total);
        // Times are unsigned and stored as signed; casting back restores the same bits, so the
        // differences hold even across a wrap.
        const uint32_t start = Engine::Time::Now() - 42;
        m_stats.SetStat(GameStats::kStartTime, int32_t(start));
        m_stats.Finish();
        EXPECT_EQ(m_stats.GetStat(GameStats::kCompletionPercent), c.percent)
            << "objective " << c.objective << ": " << c.done << " of " << c.total;
        EXPECT_GE(uint32_t(m_stats.GetStat(GameStats::kEndTime)), start + 42);
        // Computed from the stored end time, so it holds however long Finish took.
        EXPECT_EQ(m_stats.GetStat(GameStats::kPlayTime),
                  int32_t(uint32_t(m_stats.GetStat(GameStats::kEndTime)) - start));
    }
}

TEST_F(GameStatsTest, RecordsEachReportedIdOnceInOrder)
{
    for (const int32_t id : {41, 1, 41, 41, 28})
        m_player.AddDailyStat(Challenge(id), 1);
    m_player.m_achievementSignal.Emit(Achievement(3));
    m_player.m_achievementSignal.Emit(Achievement(3));
    m_stats.Finish();
    // Reports still arrive while frozen.
    m_player.m_achievementSignal.Emit(Achievement(5));

    const auto& daily = m_stats.GetChangedDailyStats();
    ASSERT_EQ(daily.GetCount(), 3u);
    EXPECT_EQ(daily[0], Challenge(41));
    EXPECT_EQ(daily[1], Challenge(1));
    EXPECT_EQ(daily[2], Challenge(28));
    // The player adds up all three reports of 41, while the list above names it once.
    EXPECT_EQ(m_player.GetDailyStat(Challenge(41)), 3);
    const auto& achievements = m_stats.GetChangedAchievements();
    ASSERT_EQ(achievements.GetCount(), 2u);
    EXPECT_EQ(achievements[0], Achievement(3));
    EXPECT_EQ(achievements[1], Achievement(5));

    m_stats.Reset(nullptr);
    EXPECT_EQ(m_stats.GetChangedDailyStats().GetCount(), 0u);
    EXPECT_EQ(m_stats.GetChangedAchievements().GetCount(), 0u);
}

// The statistics listen to the player's signals, so whichever of the two dies first must leave the
// other usable.
TEST(GameStatsLifetime, ProfileAndStatisticsMayEndInEitherOrder)
{
    const WorldDataModel world;
    auto player = std::make_unique<TQNPlayer>(world);
    {
        GameStats stats(*player);
    }
    // This report is made after its listener has gone and must not reach it.
    player->AddDailyStat(Challenge(2), 1);

    auto stats = std::make_unique<GameStats>(*player);
    // Now the signals go first; the statistics must still answer here and be destroyed at the end
    // of the test.
    player.reset();
    EXPECT_EQ(stats->GetChangedDailyStats().GetCount(), 0u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
