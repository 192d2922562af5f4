/*
 * Drives LevelHud over the real bundle, with two bare nodes standing for the game and HUD layers
 * and a RecordingLevel answering its callbacks. The tests build a HUD through Make, move it on
 * with explicit milliseconds or with tree updates under a reset frame clock, and read the outcome
 * from its getters and from what is left in the game layer. The bundle has to be loaded before the
 * first HUD is made, which the suite set-up sees to. The HUD gets raw pointers to the fixture's
 * nodes, score and level, and as a local of its test it goes before they do.
 */
#include "engine/Core/FrameClock.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/common/GameProgressHelper.h"
#include "source/game/base/Score.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/GameTopHudSection.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/ObjectiveMeter.h"
#include "source/gui/Dialog.h"
#include "source/gui/FillMeter.h"
#include "source/gui/HudMeterSlot.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/Image.h"
#include "source/sales/PurchaseBoostButtonController.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/game/hud/ShotsLeftCounter.h"
#include "source/game/hud/TimerView.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove::Tests {
namespace {

class LevelHudTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { UseHudBundle(); }
    // ProgressLogic is a single instance shared by the whole program, so the player is reset after
    // the test; progress left in it would carry over into whichever test runs next.
    ~LevelHudTest() override { ProgressLogic::GetInstance().ResetPlayer(); }

    // _amount counts shots for objective 0 and seconds for objective 1. With _unlimited set it is
    // passed all the same, but neither a counter nor a timer is made from it.
    std::unique_ptr<LevelHud> Make(int32_t _objective, int64_t _amount, bool _unlimited)
    {
        return std::make_unique<LevelHud>(game.Get(), hud.Get(), &score, &level, _objective, 1,
                                          LevelHud::PackStart(_amount, false, _unlimited));
    }

    Engine::SharedPtr<Engine::Node> game{new Engine::Node()};
    Engine::SharedPtr<Engine::Node> hud{new Engine::Node()};
    Score score;
    RecordingLevel level;
};

TEST_F(LevelHudTest, ALevelWithLimitedShotsGetsACounterAndTimedOnesATimer)
{
    std::unique_ptr<LevelHud> shots = Make(0, 25, false);
    ASSERT_NE(shots->GetShotsCounter(), nullptr);
    EXPECT_EQ(shots->GetTimerView(), nullptr);
    EXPECT_EQ(shots->GetShotsShown(), 25);
    // The counter holds its number from construction on, before it can be seen.
    EXPECT_FALSE(shots->GetShotsCounter()->IsVisible());
    // An animated change counts up to the new value one shot per 300 ms.
    shots->SetShotsLeft(24, true);
    // The count-up starts from nothing, not from the 25 shown before: 300 ms gives 1. The next 24
    // * 300 ms are one step more than the remaining 23 need, so the check after them also proves
    // that it stops at 24.
    shots->Update(300);
    EXPECT_EQ(shots->GetShotsShown(), 1);
    shots->Update(24 * 300);
    EXPECT_EQ(shots->GetShotsShown(), 24);
    // A reset takes effect at once, without an Update in between.
    shots->ResetShotsCounter(30);
    EXPECT_EQ(shots->GetShotsShown(), 30);
    // The first HUD goes before the second is built, so that the two do not stand in the same
    // layers together.
    shots.reset();

    std::unique_ptr<LevelHud> timed = Make(1, 60, false);
    EXPECT_EQ(timed->GetShotsCounter(), nullptr);
    ASSERT_NE(timed->GetTimerView(), nullptr);
    // Resetting the shots on a timed level leaves the clock alone: it still shows 60, not 0.
    timed->ResetShotsCounter(0);
    EXPECT_EQ(timed->GetTimerView()->GetShownSeconds(), 60);
}

TEST_F(LevelHudTest, UnlimitedShotsOrTimeHaveNeitherAndTheCounterCallsDoNothing)
{
    for (const int32_t objective : {0, 1}) {
        std::unique_ptr<LevelHud> unlimited = Make(objective, 25, true);
        EXPECT_EQ(unlimited->GetShotsCounter(), nullptr);
        EXPECT_EQ(unlimited->GetTimerView(), nullptr);
        unlimited->SetShotsLeft(3, true);
        unlimited->SetTimeLeft(3);
        unlimited->ResetShotsCounter(3);
        // Without a counter the answer is 0, neither the 25 handed in nor the 3 just set.
        EXPECT_EQ(unlimited->GetShotsShown(), 0);
    }
}

TEST_F(LevelHudTest, BothBarsStandShownFromTheStartAndLeaveWithTheHud)
{
    std::unique_ptr<LevelHud> levelHud = Make(0, 25, false);
    ASSERT_NE(levelHud->GetTopSection(), nullptr);
    ASSERT_NE(levelHud->GetBottomSection(), nullptr);
    // Borrowed from the HUD, so it may be read only until levelHud is reset below.
    const GameTopHudSection& top = *levelHud->GetTopSection();
    // No Update has run yet, so the bar is placed here directly and does not slide in.
    EXPECT_EQ(top.GetCurrentPosition(), top.GetShownPosition());
    EXPECT_FALSE(top.IsParked());
    levelHud->SetObjective(0x50641A20, 6, false);
    levelHud->AddObjectiveValue(2, false);
    EXPECT_EQ(levelHud->GetObjectiveValue(), 2);
    levelHud->DisableControls();
    EXPECT_TRUE(levelHud->AreControlsDisabled());
    levelHud.reset();
    // The bars and the counter leave the game layer with it.
    EXPECT_EQ(game->GetChildCount(), 0u);
}

TEST_F(LevelHudTest, TheRainbowHintSetsTheRainbowButtonWobblingWithoutARest)
{
    // UpdateTree is given no time, so the length of a frame comes from the frame clock, which
    // starts afresh here.
    Engine::ResetFrameClock();
    std::unique_ptr<LevelHud> levelHud = Make(0, 25, false);
    GameBottomHudSection& bar = *levelHud->GetBottomSection();
    // A wobble squashes the icon, which shows as different x and y scales; a resting icon has them
    // equal. The search returns at the first squashed frame, so a true answer leaves the wobble
    // under way.
    const auto squashedWithin = [&](int32_t _frames) {
        const Engine::Node* icon = bar.GetController(GameProgressHelper::ePowerUp_RainbowBubble)->GetIcon();
        for (int32_t frame = 0; frame < _frames; ++frame) {
            game->UpdateTree();
            hud->UpdateTree();
            const Engine::Vec3& scale = icon->GetTransform()->GetScale();
            if (scale.x != scale.y)
                return true;
        }
        return false;
    };
    levelHud->SetRainbowHint(true);
    // Turning the boosts off and on starts the button's wobble over, so the hint just set decides
    // whether a rest comes first.
    bar.DisableBoosts();
    bar.EnableBoosts();
    EXPECT_TRUE(squashedWithin(10));
    // Cleared, the next wobble rests first again (at least 2500 ms).
    levelHud->SetRainbowHint(false);
    bar.DisableBoosts();
    bar.EnableBoosts();
    // 150 frames of 16 ms are 2400 ms, just inside the shortest rest of 2500 ms.
    EXPECT_FALSE(squashedWithin(150));
}

// The HUD feeds its gauge what is left of the objective every frame: the gauge eases there,
// its marker pulses once as the share done passes each quarter, and more left than the
// total (a counter set back) eases it back to empty.
TEST_F(LevelHudTest, TheObjectiveGaugeEasesTowardsTheShareDoneAndPulsesOnceAtEachQuarter)
{
    Engine::ResetFrameClock(); // 16 ms frames
    std::unique_ptr<LevelHud> levelHud = Make(4, 25, false);
    EXPECT_EQ(levelHud->GetMeterSlot(), nullptr) << "only a level that asks for it has the gauge";
    // The total is 4, so one unit done is a quarter of the gauge: 3 left reads as 25 percent.
    levelHud->CreateMeterSlot(game.Get(), 4);
    ASSERT_NE(levelHud->GetMeterSlot(), nullptr);
    const FillMeter& meter = levelHud->GetObjectiveMeter()->GetFillMeter();
    const Widget* fill = levelHud->GetObjectiveMeter()->GetDialog()->FindWidget("meter_fill");
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->GetSize().y, 0.0f) << "empty from the start";

    int pulses = 0;
    // Counts the frames on which the marker goes from still to pulsing. A pulse lasts longer than
    // a frame, so counting pulsing frames would count the same one several times.
    const auto frames = [&](int _count) {
        for (int frame = 0; frame < _count; ++frame) {
            const bool before = meter.IsMarkerPulsing();
            levelHud->Update(16);
            pulses += !before && meter.IsMarkerPulsing();
        }
    };
    struct Step {
        uint32_t left;
        float shown;
        int pulses;
    };
    // The pulses column is a running total, since the count is not cleared between steps.
    for (const Step step : {Step{4, 0.0f, 0}, Step{3, 25.0f, 1}, Step{2, 50.0f, 2}, Step{1, 75.0f, 3}}) {
        levelHud->SetMeterAmount(step.left);
        frames(1);
        // With nothing done there is nothing to ease towards, and 0 could not be less than 0.
        if (step.shown > 0.0f)
            EXPECT_LT(levelHud->GetMeterSlot()->GetTracker().GetShownPercent(), step.shown) << "eased, not jumped";
        frames(300);
        EXPECT_FLOAT_EQ(levelHud->GetMeterSlot()->GetTracker().GetShownPercent(), step.shown) << step.left;
        // The full fill is 162 high, so 25 percent stands at 40.5.
        EXPECT_FLOAT_EQ(fill->GetSize().y, step.shown / 100.0f * 162.0f) << step.left;
        EXPECT_EQ(pulses, step.pulses) << step.left;
    }
    // 9 left of 4 would be a share of -125 percent, so the target is held at 0. After one frame
    // the gauge is still on its way down from 75.
    levelHud->SetMeterAmount(9);
    frames(1);
    EXPECT_FLOAT_EQ(levelHud->GetMeterSlot()->GetTracker().GetTargetPercent(), 0.0f);
    EXPECT_GT(levelHud->GetMeterSlot()->GetTracker().GetShownPercent(), 0.0f);
    frames(300);
    EXPECT_FLOAT_EQ(levelHud->GetMeterSlot()->GetTracker().GetShownPercent(), 0.0f);
    EXPECT_EQ(fill->GetSize().y, 0.0f);

    levelHud.reset();
    EXPECT_EQ(game->GetChildCount(), 0u) << "the gauge leaves the game layer with the HUD";
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
