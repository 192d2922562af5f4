/*
 * Loads the shipped layouts and checks that they hold the widgets the code looks up by name. A
 * renamed or missing widget in a layout shows up here rather than as a part left out in the game.
 * The popups are tested by their first panel and its title, the two level bars by building the
 * real sections over dialogs made from the map HUD's layout.
 */
#include "engine/Scenegraph/Node.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/common/GameProgressHelper.h"
#include "source/game/base/Score.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/GameTopHudSection.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/screens/EventHubScreen.h"
#include "source/game/hud/MysteryBoxAnimationScreen.h"
#include "source/game/hud/NoAdvertsAvailable.h"
#include "source/game/hud/SignInPopup.h"

#include <gtest/gtest.h>

#include <string>


namespace Kelvane::Fizzgrove::Tests {
namespace {

// The popups the map widgets open load their first panel with its title from the bundle.
TEST(HudLayout, ThePopupsOfTheMapWidgetsShipTheirLayouts)
{
    UseHudBundle();
    for (const char* name : {NoAdvertsAvailable::kLayoutName, SignInPopup::kLayoutName, EventHubScreen::kLayoutName,
                             MysteryBoxAnimationScreen::kLayoutName}) {
        // Each scene is made from the shipped bundle, which is why UseHudBundle comes first.
        Engine::SharedPtr<Scene> scene(Scene::Load(Engine::String("rom://") + name));
        ASSERT_NE(scene.Get(), nullptr) << name;
        ASSERT_GE(scene->GetLayout().dialogs.size(), 1u) << name; // the hub adds a panel per event kind
        Engine::SharedPtr<Engine::Node> panel(scene->CreateDialog(scene->GetLayout().dialogs[0].id.CStr()));
        ASSERT_NE(panel.Get(), nullptr) << name;
        EXPECT_NE(panel->FindDescendant("panel_bg"), nullptr) << name;
        // Compared as a std::string, so the characters decide and not the two pointers. The
        // mystery box names its title "header", the others "text_title".
        const bool reward = std::string(name) == MysteryBoxAnimationScreen::kLayoutName;
        // The cast is unchecked: the widget of this name has to be a text label in the layout.
        auto* title = static_cast<TextLabel*>(panel->FindDescendant(reward ? "header" : "text_title"));
        ASSERT_NE(title, nullptr) << name;
        EXPECT_FALSE(title->GetText().IsEmpty()) << name;
    }
}

TEST(HudLayout, TheShippedDialogsGiveBothBarsEveryWidgetTheyBind)
{
    UseHudBundle();
    Engine::SharedPtr<Scene> scene(Scene::Load("rom://screen_map_hud.json"));
    ASSERT_NE(scene.Get(), nullptr);
    Engine::SharedPtr<Engine::Node> top(scene->CreateDialog("game_top_hud"));
    Engine::SharedPtr<Engine::Node> bottom(scene->CreateDialog("game_bottom_hud"));
    ASSERT_NE(top.Get(), nullptr);
    ASSERT_NE(bottom.Get(), nullptr);

    Score score;
    GameTopHudSection topBar(top.Get(), HudSection::eAnchor_Top, &score, {});
    EXPECT_NE(topBar.GetScoreLabel(), nullptr);
    EXPECT_NE(topBar.GetScoreMeter(), nullptr);
    ASSERT_NE(topBar.GetObjectiveText(), nullptr);
    topBar.SetObjective(0x50641A20, 6, false);
    // Reading back "2/6" shows that the section is bound to the layout's text, not merely that the
    // text exists.
    topBar.SetObjectiveValue(2, false);
    EXPECT_EQ(topBar.GetObjectiveText()->GetText(), Engine::String("2/6"));

    RecordingLevel level;
    GameBottomHudSection bottomBar(bottom.Get(), HudSection::eAnchor_Bottom, &level, 1);
    // A controller is found only for a power-up whose widgets the bottom bar could bind.
    for (const int32_t id : {GameProgressHelper::ePowerUp_ColourCrush, GameProgressHelper::ePowerUp_Fireball,
                             GameProgressHelper::ePowerUp_RainbowBubble, GameProgressHelper::ePowerUp_EagleEye})
        EXPECT_NE(bottomBar.GetController(id), nullptr) << id;
    // The progress singleton outlives the test, so the player is left fresh for the next one.
    ProgressLogic::GetInstance().ResetPlayer();
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
