/*
 * Checks the points, star thresholds and freezing of Score. A new Score and a reset one differ:
 * the first has thresholds out of reach, the second has them at zero, so tests that need
 * particular limits call Reset first and SetThresholds after it.
 */
#include "source/game/base/Score.h"

#include <gtest/gtest.h>

#include <limits>

namespace Kelvane::Fizzgrove {
namespace {

TEST(Score, NewScoreReachesNoThreshold)
{
    Score score;
    score.Add(std::numeric_limits<uint32_t>::max() - 1, 1);
    EXPECT_EQ(score.GetStars(), 0);
    EXPECT_FALSE(score.HasFeatherScore());
}

TEST(Score, AfterResetEveryThresholdIsReachedAtZero)
{
    Score score;
    score.Add(70, 1);
    score.m_consecutiveMatches = 4;
    score.m_consecutiveMisses = 2;
    score.Reset();
    EXPECT_EQ(score.GetScore(), 0u);
    EXPECT_EQ(score.m_consecutiveMatches, 0u);
    EXPECT_EQ(score.m_consecutiveMisses, 0u);
    EXPECT_EQ(score.GetStars(), 3);
    EXPECT_TRUE(score.HasFeatherScore());
}

TEST(Score, StarsAndFeatherFollowTheThresholds)
{
    struct Case {
        uint32_t score;
        int32_t stars;
        bool feather;
    };
    // A threshold is met by equality: 99 earns nothing, 100 the first star. The feather has its
    // own limit, 250, between the second and third stars.
    const Case cases[] = {{0, 0, false}, {99, 0, false}, {100, 1, false}, {200, 2, false},
        {249, 2, false}, {250, 2, true}, {300, 3, true}};
    for (const Case& c : cases) {
        Score score;
        score.Reset();
        score.SetThresholds(100, 200, 300, 250);
        score.Add(c.score, 1);
        EXPECT_EQ(score.GetStars(), c.stars) << c.score;
        EXPECT_EQ(score.HasFeatherScore(), c.feather) << c.score;
    }
}

TEST(Score, UnorderedThresholdsAreTestedGoldFirst)
{
    Score score;
    score.Reset();
    score.SetThresholds(500, 100, 200, 0);
    // 150 misses the third threshold, 200, but meets the second, 100, so two stars result although
    // the first, 500, is not reached.
    score.Add(150, 1);
    EXPECT_EQ(score.GetStars(), 2);
}

TEST(Score, AddMultipliesAndIsHeldMasked)
{
    Score score;
    score.Reset();
    score.Add(50, 3);
    EXPECT_EQ(score.GetScore(), 150u);
    EXPECT_NE(score.GetStoredWord(), 150u);
    score.Add(10, 2);
    EXPECT_EQ(score.GetScore(), 170u);
    EXPECT_NE(score.GetStoredWord(), 170u);
}

TEST(Score, AddWrapsAroundAtThirtyTwoBits)
{
    Score score;
    score.Reset();
    score.Add(std::numeric_limits<uint32_t>::max(), 1);
    // (2^32 - 1) + 2 leaves 1 after wrapping.
    score.Add(2, 1);
    EXPECT_EQ(score.GetScore(), 1u);
}

TEST(Score, AFrozenScoreTakesNoPointsUntilReset)
{
    Score score;
    score.Add(40, 1);
    score.Freeze();
    score.Add(5, 2);
    EXPECT_EQ(score.GetScore(), 40u);
    score.Reset();
    score.Add(5, 1);
    EXPECT_EQ(score.GetScore(), 5u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
