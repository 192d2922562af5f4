#include "engine/Core/FrameClock.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/common/GameProgressHelper.h"
#include "source/game/base/Score.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/GameTopHudSection.h"
#include "source/game/hud/LevelHud.h"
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
    ~LevelHudTest() override { ProgressLogic::GetInstance().ResetPlayer(); }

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
    EXPECT_FALSE(shots->GetShotsCounter()->IsVisible());
    // An animated change counts up to the new value one shot per 300 ms.
    shots->SetShotsLeft(24, true);
    shots->Update(300);
    EXPECT_EQ(shots->GetShotsShown(), 1);
    shots->Update(24 * 300);
    EXPECT_EQ(shots->GetShotsShown(), 24);
    shots->ResetShotsCounter(30);
    EXPECT_EQ(shots->GetShotsShown(), 30);
    shots.reset();

    std::unique_ptr<LevelHud> timed = Make(1, 60, false);
    EXPECT_EQ(timed->GetShotsCounter(), nullptr);
    ASSERT_NE(timed->GetTimerView(), nullptr);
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
        EXPECT_EQ(unlimited->GetShotsShown(), 0);
    }
}

TEST_F(LevelHudTest, BothBarsStandShownFromTheStartAndLeaveWithTheHud)
{
    std::unique_ptr<LevelHud> levelHud = Make(0, 25, false);
    ASSERT_NE(levelHud->GetTopSection(), nullptr);
    ASSERT_NE(levelHud->GetBottomSection(), nullptr);
    const GameTopHudSection& top = *levelHud->GetTopSection();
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
    Engine::ResetFrameClock();
    std::unique_ptr<LevelHud> levelHud = Make(0, 25, false);
    GameBottomHudSection& bar = *levelHud->GetBottomSection();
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
    bar.DisableBoosts();
    bar.EnableBoosts();
    EXPECT_TRUE(squashedWithin(10));
    // Cleared, the next wobble rests first again (at least 2500 ms).
    levelHud->SetRainbowHint(false);
    bar.DisableBoosts();
    bar.EnableBoosts();
    EXPECT_FALSE(squashedWithin(150));
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
