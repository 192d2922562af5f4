/*
 * Drives the shared Hud through showing, entering and popping screens, and the squash pulse
 * through a clock that the test moves by hand. The screen tests read their results back from the
 * router itself: its top screen, its screen id, its shown names and its log on stderr. The pulse
 * test uses no screen, only a bare node tree. Since Hud is one instance for the whole program, the
 * fixture resets it after each test.
 */
#include "engine/Animation/ValueDrivers.h"
#include "engine/Core/FrameClock.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/GUIScreen.h"
#include "source/maphud/ContinueGameScreenBase.h"
#include "source/maphud/Hud.h"
#include "source/maphud/SummaryScreens.h"
#include "source/game/GameScreen.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Fizzgrove {
namespace {

class HudTest : public ::testing::Test {
protected:
    void TearDown() override { Hud::GetInstance().Reset(); }
};

TEST_F(HudTest, EachShowingIsLoggedAndPoppingReturnsToTheGameScreen)
{
    Hud& hud = Hud::GetInstance();
    Engine::SharedPtr<GameScreen> game(new GameScreen());
    // Capturing starts before the first screen is entered, because the log line of GameScreen is
    // checked as well.
    testing::internal::CaptureStderr();
    hud.EnterScreen(game.Get());
    auto* offer = hud.ShowScreenByName<ContinueGameScreenBase>(0);
    auto* summary = hud.ShowScreenByName<GeneralLoseScreen>(0);
    const std::string log = testing::internal::GetCapturedStderr();
    for (const char* line : {"Screen: GameScreen", "Screen: ContinueGameScreenBase", "Screen: GeneralLoseScreen"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    ASSERT_NE(offer, nullptr);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(hud.GetTopScreen(), summary);
    EXPECT_NE(hud.GetCurrentScreenId(), Hud::kGameScreenId);
    // One instance per class and variant.
    hud.PopScreen();
    // Equal pointers show that popping keeps the screen: the second showing hands back the
    // instance made by the first.
    EXPECT_EQ(hud.ShowScreenByName<ContinueGameScreenBase>(0), offer);
    hud.PopScreen();
    hud.PopScreen();
    EXPECT_EQ(hud.GetTopScreen(), game.Get());
    EXPECT_EQ(hud.GetCurrentScreenId(), Hud::kGameScreenId);
}

TEST_F(HudTest, EnteringAFullScreenClosesThePopupsAndTheEngineHooksAreWired)
{
    Hud& hud = Hud::GetInstance();
    Engine::SharedPtr<GameScreen> game(new GameScreen());
    hud.EnterScreen(game.Get());
    hud.ShowScreenByName<SummaryScreenWin>(0);
    hud.EnterScreen(game.Get());
    // Only the game screen's name is left, so the win popup went without a pop.
    EXPECT_EQ(hud.GetShownNames().size(), 1u);
    EXPECT_EQ(hud.GetCurrentScreenId(), Hud::kGameScreenId);

    // Without a window no transition runs, so GUI screens may show.
    ASSERT_NE(GUIScreen::s_canShowScreen, nullptr);
    EXPECT_TRUE(GUIScreen::s_canShowScreen());
}

uint64_t s_squashClock = 0;
uint64_t SquashClock() { return s_squashClock; }

TEST_F(HudTest, TheSquashPulseRestsForItsPauseThenSquashesWithinItsBoundsInBursts)
{
    Engine::ResetFrameClock();
    // One tick at 1000 is taken before the pulse is attached, so elapsed in the loop counts from
    // the attachment.
    s_squashClock = 1000;
    Engine::SetTickSource(SquashClock);
    Engine::Tick();
    Engine::SharedPtr<Engine::Node> button(new Engine::Node());
    // The button already has a child, so the next check also shows that the driver goes in front
    // of it.
    button->AddChild(new Engine::Node());
    Hud::AttachSquashPulse(button.Get(), 1000);
    EXPECT_TRUE(Engine::IsInstanceOf<Engine::NodeScalerVec>(button->GetFirstChild()));

    // 16 ms frames for 4 s: at rest for the pause, a burst of two squashes (about 1000 to 1850 ms),
    // at rest for the pause again, a burst.
    bool squashedFirst = false;
    bool restedBetween = true;
    bool squashedAgain = false;
    for (int elapsed = 16; elapsed <= 4000; elapsed += 16) {
        s_squashClock += 16;
        Engine::Tick();
        button->UpdateTree();
        const Engine::Vec3 scale = button->GetTransform()->GetScale();
        ASSERT_TRUE(scale.x >= 1.0f && scale.x <= 1.05f + 1e-5f && scale.y >= 0.85f - 1e-5f && scale.y <= 1.0f)
            << elapsed << " ms: " << scale.x << ", " << scale.y;
        // Counts as squashed only near the far bounds: x above 1.04 of at most 1.05, y below 0.87
        // of at least 0.85.
        const bool squashed = scale.x > 1.04f && scale.y < 0.87f;
        // The windows leave gaps around the burst edges, which fall between frames. With a burst
        // from 1000 to 1850 ms and a pause of 1000 ms, the next one starts near 2850 ms, so rest
        // is checked up to 2750 and squashing again after 2900.
        if (elapsed <= 990)
            ASSERT_EQ(scale, Engine::Vec3(1.0f, 1.0f, 1.0f)) << elapsed << " ms";
        else if (elapsed <= 1500)
            squashedFirst = squashedFirst || squashed;
        else if (elapsed >= 1950 && elapsed <= 2750)
            restedBetween = restedBetween && scale == Engine::Vec3(1.0f, 1.0f, 1.0f);
        else if (elapsed > 2900)
            squashedAgain = squashedAgain || squashed;
    }
    Engine::SetTickSource(nullptr);
    EXPECT_TRUE(squashedFirst);
    EXPECT_TRUE(restedBetween);
    EXPECT_TRUE(squashedAgain);
}

} // namespace
} // namespace Kelvane::Fizzgrove
