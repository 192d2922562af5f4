#include "engine/Scenegraph/Node.h"
#include "source/gui/TextLabel.h"
#include "source/game/hud/ShotsCounter.h"
#include "source/game/hud/TimerView.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

const Engine::Colour kWhite(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));
const Engine::Colour kDud(uint8_t(255), uint8_t(51), uint8_t(68), uint8_t(255));

TEST(ShotsCounter, StepsOneShotPer300MillisecondsAndBlinksFourTimesWhenFewAreLeft)
{
    Engine::SharedPtr<Engine::Node> layer(new Engine::Node());
    ShotsCounter counter(layer.Get(), Engine::Vec2(250.0f, 885.0f), 5, 0);
    counter.SetBlink(kDud, 3, 4, 250);
    EXPECT_EQ(counter.GetLabel()->GetText(), Engine::String("5"));
    counter.SetShots(3, true);
    counter.Update(299);
    EXPECT_EQ(counter.GetValue(), 5);
    counter.Update(1);
    EXPECT_EQ(counter.GetValue(), 4);
    EXPECT_FALSE(counter.IsBlinking());
    counter.Update(300);
    EXPECT_EQ(counter.GetValue(), 3);
    EXPECT_TRUE(counter.IsBlinking());

    std::vector<bool> warned;
    for (int32_t toggle = 0; toggle < 8; ++toggle) {
        counter.Update(250);
        warned.push_back(counter.GetLabel()->GetColour() == kDud);
    }
    EXPECT_EQ(warned, (std::vector<bool>{true, false, true, false, true, false, true, false}));
    EXPECT_FALSE(counter.IsBlinking());

    counter.SetShots(1, true);
    counter.Reset(7);
    counter.Update(1000);
    EXPECT_EQ(counter.GetValue(), 7);
    EXPECT_FALSE(counter.IsBlinking());
}

TEST(TimerView, FillsUpOverFiveSecondsThenWarnsFromTenSeconds)
{
    Engine::SharedPtr<Engine::Node> layer(new Engine::Node());
    TimerView timer(layer.Get(), 90);
    timer.Update(2500);
    EXPECT_EQ(timer.GetShownSeconds(), 45);
    timer.Update(2500);
    EXPECT_EQ(timer.GetLabel()->GetText(), Engine::String("1:30"));
    timer.SetSeconds(11);
    EXPECT_EQ(timer.GetLabel()->GetColour(), kWhite);
    timer.SetSeconds(10);
    EXPECT_EQ(timer.GetLabel()->GetColour(), kDud);
    timer.Reset();
    EXPECT_EQ(timer.GetShownSeconds(), 90);
}

} // namespace
} // namespace Kelvane::Fizzgrove
