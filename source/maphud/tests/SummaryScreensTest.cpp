#include "source/maphud/SummaryScreens.h"

#include "source/maphud/Hud.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kelvane::Fizzgrove {
namespace {

// Counts up over 2.5 s of 16 ms frames (the summaries advance it by twice the frame time).
uint32_t CountAfter(ScoreCountUp& _count, uint32_t _ms)
{
    for (uint32_t t = 0; t < _ms; t += 16)
        _count.Advance(2.0f * 16.0f);
    return _count.current;
}

TEST(ScoreCountUp, EasesOutToExactlyTheTargetAtTwoAndAHalfSecondsAndStays)
{
    struct Case {
        uint32_t target;
    } cases[] = {{0}, {1}, {10620}, {4294967295u}};
    for (const Case& c : cases) {
        ScoreCountUp count;
        count.Restart(c.target);
        const uint32_t early = CountAfter(count, 500);
        EXPECT_LE(early, c.target);
        if (c.target >= 10620) {
            // Cubic ease-out: after a fifth of the time (0.512 s here) 1 - 0.795^3 of the target.
            EXPECT_NEAR(double(early) / double(c.target), 0.497, 0.005) << c.target;
        }
        CountAfter(count, 2000 + 16);
        EXPECT_EQ(count.current, c.target) << "at 2.5 s";
        CountAfter(count, 1000);
        EXPECT_EQ(count.current, c.target) << "stays";
        EXPECT_TRUE(count.IsDone());
    }
}

TEST(ScoreCountUp, RestartingBeginsAgainFromZero)
{
    ScoreCountUp count;
    count.Restart(500);
    CountAfter(count, 3000);
    count.Restart(900);
    EXPECT_EQ(count.current, 0u);
    EXPECT_FALSE(count.IsDone());
    EXPECT_EQ(CountAfter(count, 2600), 900u);
}

bool s_transitioning = false;
bool CanShow() { return !s_transitioning; }

class SummaryContinueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = GUIScreen::s_canShowScreen;
        GUIScreen::s_canShowScreen = CanShow;
    }
    void TearDown() override
    {
        GUIScreen::s_canShowScreen = m_saved;
        s_transitioning = false;
        Hud::GetInstance().Reset();
    }
    bool (*m_saved)() = nullptr;
};

TEST_F(SummaryContinueTest, ContinueOrBackDuringATransitionLeavesOnceWhenItEnds)
{
    SummaryScreenWin win;
    s_transitioning = true;
    win.HandleBack();
    win.HandleBack();
    win.UpdateScreen(16);
    EXPECT_EQ(win.GetContinueCount(), 0u) << "nothing moves while a transition runs";
    s_transitioning = false;
    win.UpdateScreen(16);
    win.UpdateScreen(16);
    EXPECT_EQ(win.GetContinueCount(), 1u);
    // Outside a transition a press leaves at once.
    win.HandleBack();
    EXPECT_EQ(win.GetContinueCount(), 2u);
}

TEST_F(SummaryContinueTest, WhileTheRatePromptIsDueContinueDoesNothing)
{
    SummaryScreenWin win;
    win.SetRequestStoreReview(true);
    win.HandleBack();
    EXPECT_EQ(win.GetContinueCount(), 0u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
