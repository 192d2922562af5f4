/*
 * Runs a started level through state changes and through the tutorials that hold play by
 * overriding the current state. The first two tests change state directly, once with ids that have
 * no state and once with an override in place. The fixture after them turns tutorials on, lets the
 * level run until the tutorial override appears, then emits a shot or touches the swap target. An
 * ending shows in two steps: the hint node leaves the scene at once, and the override goes with
 * the next frame, so the checks before and after a one-frame run must stay in that order.
 */
#include "source/game/Game.h"
#include "source/game/SwapTargetTouch.h"
#include "source/game/GameStateMachine.h"
#include "source/game/InteractiveTutorialManager.h"
#include "source/game/base/Cannon.h"
#include "source/game/tests/LevelTesting.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using GameStateChangeTest = Testing::LevelTest;

TEST_F(GameStateChangeTest, IdsWithoutAStateAreRefusedWithALogLine)
{
    Game& game = Start(LoadDetails("level_0001", 1));
    // The state table holds -1 to 10 except 1, so these are the gap, the ids just outside both
    // ends and one far beyond.
    for (const int32_t id : {-2, 1, 11, 1000}) {
        SCOPED_TRACE(id);
        // Each id gets its own capture; reading it back also ends it, so the next round can open a
        // new one.
        testing::internal::CaptureStderr();
        game.ChangeState(id);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(std::to_string(id)), std::string::npos);
        EXPECT_EQ(game.GetCurrentStateId(), Game::kStateStarted);
    }
}

TEST_F(GameStateChangeTest, AChangeEndsTheOverrideAndTheCurrentStateResumesUnderIt)
{
    Game& game = Start(LoadDetails("level_0001", 1));
    game.SetOverrideState(Game::kStateInteractiveTutorial);
    ASSERT_NE(game.GetStateMachine()->GetOverride(), nullptr);
    // The override lies over the current state without replacing it, so the id reported is still
    // the started state's.
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateStarted);
    // Asked for the state it already has, the machine alone keeps its override, so the clearing
    // seen here has to come from Game::ChangeState.
    game.ChangeState(Game::kStateStarted);
    EXPECT_EQ(game.GetStateMachine()->GetOverride(), nullptr);
    EXPECT_EQ(game.GetCurrentStateId(), Game::kStateStarted);
}

// Tutorials are switched by a static flag, so the fixture turns it on for its own tests and off
// again afterwards; left on, it would reach later tests in the same process.
class PullBackTutorialTest : public Testing::LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        InteractiveTutorialManager::s_enabled = true;
    }
    void TearDown() override
    {
        InteractiveTutorialManager::s_enabled = false;
        LevelTest::TearDown();
    }
    int32_t OverrideId(Game& _game) const
    {
        const GameState* override = _game.GetStateMachine()->GetOverride();
        return override != nullptr ? override->GetId() : 0;
    }
    // Steps one 16 ms frame at a time and stops on the first frame that shows the override, giving
    // up after 600 frames, or 9.6 seconds of play. The last comparison also covers an override
    // that arrives on the final frame.
    bool WaitForOverride(Game& _game, int32_t _id)
    {
        for (int frame = 0; frame < 600 && OverrideId(_game) != _id; ++frame)
            Run(16, 1);
        return OverrideId(_game) == _id;
    }
    // Counts nodes instead of testing for one, so a hint started twice would read 2.
    uint32_t Hints(Game& _game) const
    {
        return Testing::CountChildrenNamed(*_game.GetSceneLayer(), "InteractiveTutorialPullBack_animationNode");
    }
};

TEST_F(PullBackTutorialTest, TheFirstLevelHoldsPlayUntilTheFirstShotAndArmsTheHintAgain)
{
    Game& game = Start(LoadDetails("level_0001", 1));
    PlayIntro();
    ASSERT_TRUE(WaitForOverride(game, Game::kStateInteractiveTutorial)) << "the hint never held play";
    InteractiveTutorialManager* tutorials = game.GetInteractiveTutorialManager();
    ASSERT_NE(tutorials, nullptr);
    EXPECT_EQ(Hints(game), 1u);
    EXPECT_FALSE(tutorials->TryStart()) << "already running";
    EXPECT_EQ(Hints(game), 1u);
    Run(16, 30);
    EXPECT_EQ(OverrideId(game), Game::kStateInteractiveTutorial) << "held until a shot";

    // The signal alone stands for the shot; no aiming or flight is needed to end the tutorial.
    game.GetCannon()->m_fired.Emit();
    EXPECT_EQ(Hints(game), 0u) << "the hint goes with the shot";
    EXPECT_EQ(OverrideId(game), Game::kStateInteractiveTutorial) << "the state is left on the next frame";
    Run(16, 1);
    EXPECT_EQ(OverrideId(game), 0);
    // The finished tutorial is pending again at once, which is what lets the restart below show it
    // a second time.
    EXPECT_TRUE(tutorials->IsPullBackPending());

    // No tutorial running: a finish changes nothing, a later shot reaches no tutorial.
    tutorials->FinishPullBack();
    game.GetCannon()->m_fired.Emit();
    Run(16, 1);
    EXPECT_EQ(OverrideId(game), 0);
    EXPECT_TRUE(tutorials->IsPullBackPending());

    // Played again on the same object, the level holds play for the hint once more.
    game.Restart();
    EXPECT_TRUE(game.IsRetryFlagSet());
    PlayIntro();
    ASSERT_TRUE(WaitForOverride(game, Game::kStateInteractiveTutorial)) << "no hint on the retry";
    // Restart sets the retry flag, and it is down again by the time the hint holds play.
    EXPECT_FALSE(game.IsRetryFlagSet());
    EXPECT_EQ(Hints(game), 1u);
}

// The swap and launcher tutorials hold play like the pull-back one: a swap tap, or a shot,
// ends the running hint and play comes back on the next frame.
TEST_F(PullBackTutorialTest, TheSwapAndLauncherTutorialsEndWithATapOnTheSwapOrAShot)
{
    for (const bool swap : {true, false}) {
        SCOPED_TRACE(swap ? "swap" : "launcher");
        // Each round starts the level afresh, so the launcher case inherits nothing from the swap
        // case.
        Game& game = Start(LoadDetails("level_0001", 1));
        PlayIntro();
        ASSERT_TRUE(WaitForOverride(game, Game::kStateInteractiveTutorial));
        // The pull-back's own ending let go; its hint still runs.
        game.OnPullBackFinished();
        ASSERT_EQ(Hints(game), 1u);
        // The level brings up the pull-back tutorial by itself; the other two are started here by
        // calling their handlers, with the pull-back's hint still in the scene.
        if (swap)
            game.OnSwapStarted();
        else
            game.OnCannonStarted();
        EXPECT_EQ(OverrideId(game), Game::kStateInteractiveTutorial);
        Run(16, 30);
        EXPECT_EQ(Hints(game), 1u) << "held until the tap or the shot";
        // Touching the target's own centre makes the touch land on it wherever the layout puts it.
        if (swap)
            game.GetSwapTargetTouch()->OnTouchBegin(game.GetSwapTargetTouch()->GetCentre());
        else
            game.GetCannon()->m_fired.Emit();
        EXPECT_EQ(Hints(game), 0u) << "the hint goes";
        Run(16, 1);
        EXPECT_EQ(OverrideId(game), 0) << "play comes back";
        // Let go once finished: a later tap or shot reaches nothing.
        game.GetCannon()->m_fired.Emit();
        game.GetSwapTargetTouch()->OnTouchBegin(game.GetSwapTargetTouch()->GetCentre());
        Run(16, 1);
        EXPECT_EQ(OverrideId(game), 0);
    }
}

TEST_F(PullBackTutorialTest, OtherLevelsPlayWithoutTheHintNorOnARetry)
{
    // The level file is the same as in the tests above; the 2 instead of 1 is what keeps the hint
    // away.
    Game& game = Start(LoadDetails("level_0001", 2));
    PlayIntro();
    // 120 frames of 16 ms give a late hint almost two seconds to appear.
    Run(16, 120);
    EXPECT_EQ(OverrideId(game), 0);
    EXPECT_EQ(Hints(game), 0u);
    game.Restart();
    // Unlike the first level, a restart here leaves the retry flag down.
    EXPECT_FALSE(game.IsRetryFlagSet());
}

} // namespace
} // namespace Kelvane::Fizzgrove
