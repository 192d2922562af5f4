#include "source/gui/GUIScreen.h"
#include "source/maphud/ContinueGameScreenBase.h"
#include "source/maphud/Hud.h"
#include "source/maphud/SummaryScreens.h"
#include "source/screens/GameScreen.h"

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
    testing::internal::CaptureStderr();
    hud.EnterScreen(game.Get(), Hud::kGameScreenId);
    auto* offer = hud.ShowPopup<ContinueGameScreenBase>(0);
    auto* summary = hud.ShowPopup<GeneralLoseScreen>(0);
    const std::string log = testing::internal::GetCapturedStderr();
    for (const char* line : {"Screen: GameScreen", "Screen: ContinueGameScreenBase", "Screen: GeneralLoseScreen"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    ASSERT_NE(offer, nullptr);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(hud.GetTopScreen(), summary);
    EXPECT_NE(hud.GetCurrentScreenId(), Hud::kGameScreenId);
    // One instance per class and variant.
    hud.PopScreen();
    EXPECT_EQ(hud.ShowPopup<ContinueGameScreenBase>(0), offer);
    hud.PopScreen();
    hud.PopScreen();
    EXPECT_EQ(hud.GetTopScreen(), game.Get());
    EXPECT_EQ(hud.GetCurrentScreenId(), Hud::kGameScreenId);
}

TEST_F(HudTest, EnteringAFullScreenClosesThePopupsAndTheEngineHooksAreWired)
{
    Hud& hud = Hud::GetInstance();
    Engine::SharedPtr<GameScreen> game(new GameScreen());
    hud.EnterScreen(game.Get(), Hud::kGameScreenId);
    hud.ShowPopup<SummaryScreenWin>(0);
    hud.EnterScreen(game.Get(), Hud::kGameScreenId);
    EXPECT_EQ(hud.GetShownNames().size(), 1u);
    EXPECT_EQ(hud.GetCurrentScreenId(), Hud::kGameScreenId);

    // Without a window no transition runs, so GUI screens may show.
    ASSERT_NE(GUIScreen::s_canShowScreen, nullptr);
    EXPECT_TRUE(GUIScreen::s_canShowScreen());
}

} // namespace
} // namespace Kelvane::Fizzgrove
