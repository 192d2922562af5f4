/*
 * Checks LevelView's rising bubbles, side frames and colour fade on a 640 x 1040 level placed
 * between a back and a front node. Time is passed to Update in milliseconds, so each threshold can
 * be approached from just below. The screen size is global to the engine, so the fixture saves it
 * before a test and puts it back afterwards.
 */
#include "engine/Core/Platform.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/hud/LevelView.h"
#include "source/game/hud/tests/HudTesting.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::Vec2;

class LevelViewTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { UseHudBundle(); }

    void SetUp() override { screen = Engine::GetScreenSize(); }
    // The saved size is one number, with the width in the low 16 bits and the height in the high
    // ones.
    void TearDown() override { Engine::SetScreenSize(screen & 0xFFFF, screen >> 16); }

    uint32_t screen = 0;
    Engine::SharedPtr<Engine::Node> back{new Engine::Node()};
    Engine::SharedPtr<Engine::Node> front{new Engine::Node()};
};

TEST_F(LevelViewTest, OnlyTheUnderwaterBackgroundReleasesBubblesTheFirstAfterASecond)
{
    // 13 is the underwater background and 1 an ordinary one; 990 + 10 ms lands exactly on the
    // first release.
    for (const int32_t background : {1, 13}) {
        LevelView view(back.Get(), front.Get(), Vec2(640.0f, 1040.0f));
        view.SetBackground(background);
        view.Update(990);
        EXPECT_EQ(view.GetRisingBubbleCount(), 0u) << background;
        view.Update(10);
        EXPECT_EQ(view.GetRisingBubbleCount(), background == 13 ? 1u : 0u) << background;
    }
}

TEST_F(LevelViewTest, SideFramesShowOnlyOverAMargin)
{
    struct Case {
        uint32_t width, height;
        bool shown;
    };
    // 640 x 1040 has the level's own shape and leaves no margin. 768 x 1024 is wider in
    // proportion, 0.75 against about 0.62, so strips remain at the sides.
    for (const Case& c : {Case{640, 1040, false}, Case{768, 1024, true}}) {
        Engine::SetScreenSize(c.width, c.height);
        LevelView view(back.Get(), front.Get(), Vec2(640.0f, 1040.0f));
        view.SetBackground(1);
        for (int32_t side = 0; side < 2; ++side)
            EXPECT_EQ(view.GetFrame(side)->IsVisible(), c.shown) << c.width;
        const Engine::Rect rect = view.GetFrame(0)->GetRect();
        const float width = rect.maxX - rect.minX;
        // The right frame's centre lies half a width beyond 640, so its inner edge meets the
        // level's edge without a gap. The width is taken from the left frame, so both must be
        // equally wide.
        EXPECT_FLOAT_EQ(view.GetFrame(1)->GetTransform()->GetPosition().x, 640.0f + width / 2.0f);
    }
}

TEST_F(LevelViewTest, TheBackgroundFadesToItsColourAndAZeroFadeChangesNothing)
{
    LevelView view(back.Get(), front.Get(), Vec2(640.0f, 1040.0f));
    view.SetBackground(1);
    const Engine::Colour white = view.GetColour();
    // A fade of no length is dropped; it does not jump to black.
    view.StartColourFade(Engine::Colour(uint8_t(0), uint8_t(0), uint8_t(0)), 0);
    view.Update(16);
    EXPECT_EQ(view.GetColour(), white);

    view.StartColourFade(Engine::Colour(uint8_t(55), uint8_t(155), uint8_t(255)), 100);
    view.Update(50);
    // Halfway from white: 255 to 55 gives 155, 255 to 155 gives 205, and blue has nowhere to go.
    EXPECT_EQ(view.GetColour(), Engine::Colour(uint8_t(155), uint8_t(205), uint8_t(255)));
    // 110 ms in total overshoots the 100 ms fade, and the colour must stop at its end.
    view.Update(60);
    EXPECT_EQ(view.GetColour(), Engine::Colour(uint8_t(55), uint8_t(155), uint8_t(255)));
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
