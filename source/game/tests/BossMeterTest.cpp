/*
 * Checks the boss meter first by itself and then inside a running level. The early tests build a
 * controller on a bare layer, set the shots left until the boss's turn, run frames and compare the
 * model's shown percentage and the view's visibility and alpha. The later ones start a level and
 * reach the meter through its HUD, so a match or a win has to travel from the game to the meter.
 */
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/AIPlayer.h"
#include "source/game/BossBehaviour.h"
#include "source/game/hud/BossMeter.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/tests/LevelTesting.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

// The meter's art comes with the boss objective's pack, which the level tests load.
class BossMeterTest : public Testing::LevelTest {
protected:
    BossMeterController& Meter(uint32_t _interval, int32_t _shots)
    {
        // Replaces the previous meter, so a reference returned by an earlier call must not be used
        // after this one.
        m_meter = std::make_unique<BossMeterController>(m_layer.Get(), _interval);
        m_meter->SetShotsToTurn(_shots);
        return *m_meter;
    }
    // Frames of 16 ms for _ms.
    void Run(uint32_t _ms)
    {
        // Rounds up to whole frames: 2600 gives 163 frames, or 2608 ms. This method hides the base
        // class's Run, which is why the level tests write LevelTest::Run.
        for (uint32_t t = 0; t < _ms; t += 16)
            m_meter->Update(16);
    }

    Engine::SharedPtr<Engine::Node> m_layer{new Engine::Node()};
    // Declared after the layer so that it is destroyed while the layer still exists.
    std::unique_ptr<BossMeterController> m_meter;
};

TEST_F(BossMeterTest, FillAndFlourishesFollowTheShotsUsed)
{
    struct Case {
        int32_t shots;
        float percent;
        bool low;
        bool high;
    };
    // The percentage is the share of the interval already used: with 1 of 4 shots left it is (4 -
    // 1) / 4 = 75. Five shots left would give a negative share, which is shown as 0.
    for (const Case c : {Case{1, 75.0f, true, false}, Case{0, 100.0f, true, true}, Case{3, 25.0f, false, false},
                         Case{5, 0.0f, false, false}}) {
        SCOPED_TRACE(c.shots);
        BossMeterController& meter = Meter(4, c.shots);
        Run(1200);
        EXPECT_EQ(meter.GetModel().GetShownPercent(), c.percent);
        BossMeterView& view = meter.GetView();
        ASSERT_NE(view.GetFlourishLow(), nullptr);
        EXPECT_EQ(view.GetFlourishLow()->IsVisible(), c.low);
        EXPECT_EQ(view.GetFlourishHigh()->IsVisible(), c.high);
        EXPECT_EQ(view.GetFill()->IsVisible(), c.percent > 0.0f);
    }
}

TEST_F(BossMeterTest, AWonLevelsMeterDrainsToEmptyWhateverTheShots)
{
    BossMeterController& meter = Meter(4, 1);
    Run(1200);
    ASSERT_EQ(meter.GetModel().GetShownPercent(), 75.0f);
    meter.SetLevelWon();
    Run(400);
    EXPECT_GT(meter.GetModel().GetShownPercent(), 0.0f) << "at the meter's pace, not at once";
    EXPECT_LT(meter.GetModel().GetShownPercent(), 75.0f);
    // On a level still in play, 0 shots left would fill the meter to 100.
    meter.SetShotsToTurn(0);
    Run(1200);
    EXPECT_EQ(meter.GetModel().GetShownPercent(), 0.0f) << "the shots no longer fill it";
    EXPECT_TRUE(meter.IsLevelWon());
}

TEST_F(BossMeterTest, BelowHalfItFadesThreeSecondsAfterItsLastChange)
{
    BossMeterController& low = Meter(4, 3);
    Run(400);
    Run(2600);
    // About 3008 ms have passed since the meter was made, yet it is still opaque: the three
    // seconds count from its last change, and the fill was moving at first.
    EXPECT_EQ(low.GetView().GetContainer()->GetAlpha(), 1.0f);
    Run(700);
    EXPECT_EQ(low.GetView().GetContainer()->GetAlpha(), 0.0f);
    // A change brings it back.
    low.SetShotsToTurn(2);
    Run(300);
    EXPECT_EQ(low.GetView().GetContainer()->GetAlpha(), 1.0f);

    // Two of four shots is exactly 50 percent, which is not below half, so even six seconds bring
    // no fade.
    BossMeterController& half = Meter(4, 2);
    Run(6000);
    EXPECT_EQ(half.GetView().GetContainer()->GetAlpha(), 1.0f);
}

TEST_F(BossMeterTest, TheBossLevelsMeterFollowsTheBossCountdown)
{
    Game& plain = Start(LoadDetails("level_0001", 1));
    EXPECT_EQ(plain.GetHud()->GetBossMeter(), nullptr);
    Game& boss = Start(LoadDetails("level_0006", 6));
    PlayIntro();
    BossMeterController* meter = boss.GetHud()->GetBossMeter();
    ASSERT_NE(meter, nullptr);
    BossBehaviour& schedule = boss.GetAIPlayer()->GetBehaviour();
    // Starts the countdown from its full length, so the one match below uses exactly one shot.
    // With an interval of 4 the meter would show 25.
    schedule.shotsUntilTurn = int32_t(schedule.playerShotsBeforeTurn.current);
    const int32_t interval = schedule.shotsUntilTurn;
    ASSERT_GT(interval, 1);
    boss.OnMatch(Engine::Vec2(0.0f, 0.0f), {1, 1, 0, 0}, 3, 0, 0);
    // Only the HUD is updated, for 1600 ms, which gives the shown value time to reach its target.
    for (int frame = 0; frame < 100; ++frame)
        boss.GetHud()->Update(16);
    EXPECT_FLOAT_EQ(meter->GetModel().GetShownPercent(), 100.0f / float(interval));
}

TEST_F(BossMeterTest, AWonBossLevelsMeterFadesOutAtOnce)
{
    Game& boss = Start(LoadDetails("level_0006", 6));
    PlayIntro();
    BossMeterController* meter = boss.GetHud()->GetBossMeter();
    ASSERT_NE(meter, nullptr);
    // A match moves the meter, which then shows for 3 s while below half.
    boss.OnMatch(Engine::Vec2(0.0f, 0.0f), {1, 1, 0, 0}, 3, 0, 0);
    LevelTest::Run(16, 30);
    ASSERT_EQ(meter->GetView().GetContainer()->GetAlpha(), 1.0f);
    boss.SetWon(true);
    boss.SetBoardIdle(true);
    boss.EndPlayForCheck();
    // Allows up to five frames for the change of state and stops as soon as it happens, so the
    // fade is timed from there.
    for (int frame = 0; frame < 5 && boss.GetCurrentStateId() != Game::kStateWon; ++frame)
        LevelTest::Run(16, 1);
    ASSERT_EQ(boss.GetCurrentStateId(), Game::kStateWon);
    // From 1 to 0 in 200 ms.
    LevelTest::Run(16, 13);
    // 13 frames make 208 ms. Under 800 ms have passed since the match, so the ordinary
    // three-second fade cannot be the cause.
    EXPECT_EQ(meter->GetView().GetContainer()->GetAlpha(), 0.0f);
    EXPECT_TRUE(meter->IsLevelWon()) << "and it drains";
}

} // namespace
} // namespace Kelvane::Fizzgrove
