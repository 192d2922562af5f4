#include "engine/Scenegraph/Node.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/GameProgressHelper.h"
#include "source/game/Score.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/GameTopHudSection.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"

#include <gtest/gtest.h>


namespace Kelvane::Fizzgrove::Tests {
namespace {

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
    GameTopHudSection topBar(top.Get(), HudSection::eAnchor_Top, &score, false);
    EXPECT_NE(topBar.GetScoreLabel(), nullptr);
    EXPECT_NE(topBar.GetScoreMeter(), nullptr);
    ASSERT_NE(topBar.GetObjectiveText(), nullptr);
    topBar.SetObjective(0x50641A20, 6, false);
    topBar.SetObjectiveValue(2, false);
    EXPECT_EQ(topBar.GetObjectiveText()->GetText(), Engine::String("2/6"));

    RecordingLevel level;
    GameBottomHudSection bottomBar(bottom.Get(), HudSection::eAnchor_Bottom, &level, 1);
    for (const int32_t id : {GameProgressHelper::ePowerUp_ColourCrush, GameProgressHelper::ePowerUp_Fireball,
                             GameProgressHelper::ePowerUp_RainbowBubble, GameProgressHelper::ePowerUp_EagleEye})
        EXPECT_NE(bottomBar.GetController(id), nullptr) << id;
    ProgressLogic::GetInstance().ResetPlayer();
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
