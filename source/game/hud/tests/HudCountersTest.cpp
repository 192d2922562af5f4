/*
 * Checks three counters of the level's HUD by feeding them milliseconds and reading back what they
 * show: the shots left, the timer's face and the time-left banners. The shots counter and the
 * timer keep a shown value apart from the value they were given, and their updates bring the two
 * together, so many checks depend on how much time each update passes. Nothing here runs on a real
 * clock. The banners take no time at all and only remember which of them were given.
 */
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/TextLabel.h"
#include "source/game/hud/ShotsLeftCounter.h"
#include "source/game/hud/TimerCountDownView.h"
#include "source/game/hud/TimerView.h"

#include <gtest/gtest.h>

#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

const Engine::Colour kWhite = Engine::Colour::White();
// Expected for the shots counter because its Setup is handed this colour, and for the timer
// because it turns to the same red at ten seconds.
const Engine::Colour kDud(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255));

class ShotsLeftCounterTest : public testing::Test {
protected:
    // Flashes in kDud from a value of 3 down, four times, with 250 ms to each half of a flash.
    ShotsLeftCounterTest() { counter.Setup(kDud, 3, 4, 250); }

    Engine::SharedPtr<Engine::Node> layer{new Engine::Node()};
    ShotsLeftCounter counter{layer.Get(), Engine::Vec2(250.0f, 885.0f), 12, 0};
};

TEST_F(ShotsLeftCounterTest, AFreshCounterCountsUpFromZeroOneStepPer300Milliseconds)
{
    EXPECT_EQ(layer->GetFirstChild(), counter.GetNode()) << "the counter is its parent's first child";
    std::vector<int32_t> shown;
    for (int32_t i = 0; i < 13; ++i) {
        // One update per step: twelve of them bring the count from 0 to 12, and the thirteenth
        // shows that it stops there.
        counter.Update(300);
        shown.push_back(counter.GetValue());
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12}));
    EXPECT_FALSE(counter.IsCounting());
    EXPECT_EQ(counter.GetLabel()->GetText(), Engine::String("12"));
}

TEST_F(ShotsLeftCounterTest, SetValueNowOnTheHeldValueStillShowsItWhereTheStartCountUpLeftItShort)
{
    // As the level starts: the counter made with the shots, then set to them at once.
    counter.SetValueNow(12);
    EXPECT_FALSE(counter.IsCounting());
    counter.Update(16);
    EXPECT_EQ(counter.GetLabel()->GetText(), Engine::String("12"));
}

TEST_F(ShotsLeftCounterTest, ACountUpAfterSetValueNowShowsEachStepAndFinishesOnceAtTheFifteenthUpdate)
{
    std::vector<int32_t> finished;
    struct Listener {
        std::vector<int32_t>* out;
        void On(int32_t _value) { out->push_back(_value); }
    } listener{&finished};
    counter.m_countFinished.Connect({&listener, &Listener::On});
    counter.SetValueNow(0);
    // Five steps of 300 ms take 1500 ms, which is the fifteenth update of 100 ms. The five updates
    // after it would reveal a second finish signal.
    counter.SetValue(5, true, false);
    std::vector<int32_t> shown;
    int32_t finishedAt = 0;
    for (int32_t update = 1; update <= 20; ++update) {
        counter.Update(100);
        shown.push_back(counter.GetValue());
        if (finishedAt == 0 && !finished.empty())
            finishedAt = update;
    }
    EXPECT_EQ(finished, std::vector<int32_t>{5});
    EXPECT_EQ(finishedAt, 15);
    EXPECT_EQ(shown[0], 0);
    EXPECT_EQ(shown[3], 1);
    EXPECT_EQ(shown[13], 4);
    EXPECT_EQ(shown[14], 5);
    // The listener is a local, while the counter belongs to the fixture and outlives it.
    counter.m_countFinished.Disconnect({&listener, &Listener::On});
}

TEST_F(ShotsLeftCounterTest, LowValuesFlashFourTimesAndTheSameValueTwiceLeavesTheFlashAlone)
{
    counter.SetValueNow(3);
    EXPECT_TRUE(counter.IsFlashing()) << "3 with threshold 3";
    // 251 ms rather than 250 puts the sample just past each change of colour, so no check falls on
    // the boundary itself. After eleven updates the drift is still only 11 ms.
    counter.Update(251);
    EXPECT_EQ(counter.GetLabel()->GetColour(), kDud);
    counter.SetValue(3, false, false);
    EXPECT_EQ(counter.GetLabel()->GetColour(), kDud) << "the same value leaves the flash running";

    // Dud for the fifth time 2250 ms after the flash began, then it stays dud.
    std::vector<bool> dud;
    for (int32_t i = 0; i < 10; ++i) {
        counter.Update(251);
        dud.push_back(counter.GetLabel()->GetColour() == kDud);
    }
    // Counting the update before the loop, the samples fall at 502, 753, 1004 ms and so on. The
    // eighth, at 2259 ms, is past 2250, and from there the colour no longer alternates.
    EXPECT_EQ(dud, (std::vector<bool>{false, true, false, true, false, true, false, true, true, true}));

    // One above the threshold ends the flash and brings white back.
    counter.SetValueNow(4);
    EXPECT_FALSE(counter.IsFlashing());
    EXPECT_EQ(counter.GetLabel()->GetColour(), kWhite);
}

TEST(TimerView, ASixtySecondLevelCountsUpThenShrinksItsSlicesAndSwellsFromTenSeconds)
{
    Engine::SharedPtr<Engine::Node> layer(new Engine::Node());
    TimerView timer(layer.Get(), 60);
    timer.SetTime(42);
    EXPECT_EQ(timer.GetShownSeconds(), 0) << "nothing changes before the first update";
    // Half of the 5000 ms count-up shows half of the 60 seconds; the 42 set before does not change
    // where the count goes.
    timer.Update(2500);
    EXPECT_EQ(timer.GetShownSeconds(), 30);
    uint32_t countUpMs = 2500;
    // The cap of 6000 ms ends the loop even if the count-up never does.
    while (timer.IsCountingUp() && countUpMs < 6000) {
        timer.Update(16);
        countUpMs += 16;
    }
    EXPECT_EQ(timer.GetShownSeconds(), 60);
    EXPECT_LE(countUpMs, 5000u + 16u) << "within 5 s, to the frame";
    // It passed 10 on the way up: one white swell right after the count-up.
    EXPECT_TRUE(timer.IsPulsing());
    EXPECT_EQ(timer.GetLabel()->GetColour(), kWhite);
    // The label swells to 1.6, twice its resting scale of 0.8, and is back at rest after 501 ms
    // more.
    timer.Update(484);
    EXPECT_NEAR(timer.GetLabel()->GetTransform()->GetScale().x, 1.6f, 0.01f);
    timer.Update(501);
    EXPECT_FALSE(timer.IsPulsing());
    EXPECT_FLOAT_EQ(timer.GetLabel()->GetTransform()->GetScale().x, 0.8f);

    timer.SetTime(30);
    // Half the time is gone, so the first four slices are hidden; 250 ms is enough for them to
    // finish shrinking.
    timer.Update(250);
    EXPECT_EQ(TimerView::FaceColour(0.5f), Engine::Colour(uint8_t(247), uint8_t(148), uint8_t(30), uint8_t(255)));
    for (int32_t i = 0; i < TimerView::kSliceCount; ++i)
        EXPECT_EQ(timer.GetSlice(i).GetState(), i < 4 ? TimerView::FaceSlice::eState_Hidden
                                                       : TimerView::FaceSlice::eState_Shown) << "slice " << i;

    timer.SetTime(10);
    EXPECT_EQ(timer.GetLabel()->GetColour(), kDud);
    EXPECT_TRUE(timer.IsPulsing());
    EXPECT_FLOAT_EQ(timer.GetWavePeriod(), 250.0f);
    EXPECT_EQ(TimerView::FaceColour(10.0f / 60.0f), Engine::Colour(uint8_t(237), uint8_t(28), uint8_t(36), uint8_t(255)));
    // Time for the swell begun at 10 to pass, so that the next check sees the one begun at 9.
    timer.Update(1001);
    timer.SetTime(9);
    EXPECT_TRUE(timer.IsPulsing()) << "every change at 10 s or fewer swells";
    timer.SetTime(25);
    EXPECT_EQ(timer.GetLabel()->GetColour(), kWhite) << "time added above 10 s";
}

TEST(TimerView, ASliceTurningBackMidwayContinuesFromWhereItWas)
{
    Engine::SharedPtr<Engine::Node> layer(new Engine::Node());
    TimerView timer(layer.Get(), 80);
    timer.StopCountUp();
    timer.Update(300);
    ASSERT_EQ(timer.GetSlice(0).GetState(), TimerView::FaceSlice::eState_Shown);
    // 11 of the 80 seconds gone is enough to start the first slice shrinking, and 100 ms leaves it
    // part of the way.
    timer.SetTime(69);
    timer.Update(100);
    EXPECT_EQ(timer.GetSlice(0).GetState(), TimerView::FaceSlice::eState_Shrinking);
    const float shrunk = timer.GetSlice(0).GetSprite()->GetTransform()->GetScale().x;
    timer.SetTime(80);
    // An update of no time lets the slice change direction without moving, so its scale can be
    // compared with the one just read.
    timer.Update(0);
    EXPECT_EQ(timer.GetSlice(0).GetState(), TimerView::FaceSlice::eState_Growing);
    EXPECT_NEAR(timer.GetSlice(0).GetSprite()->GetTransform()->GetScale().x, shrunk, 0.001f);
}

TEST(TimerCountDownView, EachBannerShowsOnceUntilTimeIsAdded)
{
    Engine::SharedPtr<Engine::Node> layer(new Engine::Node());
    TimerCountDownView view(Engine::Vec2(640.0f, 1040.0f), layer.Get());
    // Zero is marked as given but shows no banner.
    view.OnTimeLeft(0);
    EXPECT_EQ(view.GetShownCount(), 0u);
    EXPECT_TRUE(view.WasGiven(0));
    // Only the first 1, 2 and 3 count: the repeats are dropped, and 4 and -1 have no banner.
    for (int32_t kind : {1, 2, 3, 1, 2, 3, 4, -1})
        view.OnTimeLeft(kind);
    EXPECT_EQ(view.GetShownCount(), 3u);
    // The reset lets a kind show again but keeps the running count, hence 4 and not 1.
    view.Reset();
    view.OnTimeLeft(3);
    EXPECT_EQ(view.GetShownCount(), 4u);
}

} // namespace
} // namespace Kelvane::Fizzgrove
