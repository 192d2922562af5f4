/*
 * Checks that the screen makes its game lazily, in the first frame after a level is set, and then
 * drives, pauses and discards it. The tests go through the screen's UpdateLevel rather than
 * stepping the game, so creation and play follow the same path. The last test holds a finger on
 * the launcher while the application is set aside.
 */
#include "source/game/GameScreen.h"

#include "engine/Core/EventChannel.h"
#include "source/game/Game.h"
#include "source/game/base/Cannon.h"
#include "source/game/tests/LevelTesting.h"
#include "source/gui/TouchInputManager.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using GameScreenTest = Testing::LevelTest;

TEST_F(GameScreenTest, MakesOneGameForItsLevelDrivesItAndDeletesIt)
{
    MapDescriptionLevel level(1, 2, nullptr);
    // Without a level a frame makes no game, so SetLevel has to come before the frame that should
    // create one.
    m_screen->UpdateLevel(16);
    EXPECT_EQ(m_screen->GetGame(), nullptr);

    m_screen->SetLevel(&level, LoadDetails("level_0002", 2));
    m_screen->UpdateLevel(16);
    Game* game = m_screen->GetGame();
    ASSERT_NE(game, nullptr);
    // The game refers to this very object rather than to a copy, so the local level must outlive
    // the frames run here.
    EXPECT_EQ(game->GetLevel(), &level);
    EXPECT_EQ(game->GetCurrentStateId(), Game::kStateStarted);
    EXPECT_TRUE(Testing::PlayThroughIntro(*game, [this] { m_screen->UpdateLevel(16); }));
    EXPECT_EQ(m_screen->GetGame(), game);
    EXPECT_EQ(game->GetCurrentStateId(), Game::kStatePlaying);

    m_screen->DiscardGame();
    EXPECT_EQ(m_screen->GetGame(), nullptr);
    EXPECT_EQ(m_screen->GetChildCount(), 0u);
    // The next frame makes a new one for the same level.
    m_screen->UpdateLevel(16);
    ASSERT_NE(m_screen->GetGame(), nullptr);
    EXPECT_EQ(m_screen->GetGame()->GetCurrentStateId(), Game::kStateStarted);
}

TEST_F(GameScreenTest, APausedScreenStartsItsGamePaused)
{
    MapDescriptionLevel level(1, 2, nullptr);
    // The pause comes before any game exists, so the screen has to remember it and pass it on when
    // the next frame creates one.
    m_screen->Pause(true);
    m_screen->SetLevel(&level, LoadDetails("level_0002", 2));
    m_screen->UpdateLevel(16);
    ASSERT_NE(m_screen->GetGame(), nullptr);
    EXPECT_TRUE(m_screen->GetGame()->IsPaused());
    m_screen->Resume();
    EXPECT_FALSE(m_screen->GetGame()->IsPaused());
}

// A finger on the launcher when the game is set aside never comes back up: the release that
// follows is not a shot.
TEST_F(GameScreenTest, LeavingTheApplicationMidAimForgetsTheTouch)
{
    MapDescriptionLevel level(1, 2, nullptr);
    m_screen->SetLevel(&level, LoadDetails("level_0002", 2));
    m_screen->UpdateLevel(16);
    Game& game = *m_screen->GetGame();
    ASSERT_TRUE(Testing::PlayThroughIntro(game, [this] { m_screen->UpdateLevel(16); }));
    TouchInputManager& touches = *game.GetTouchInputManager();
    const Engine::Vec2 aim(200.0f, 450.0f);
    // Runs one full aim and returns the shots it cost: 0 if nothing was fired, 1 if the release
    // fired.
    const auto aimAndRelease = [&](bool _resign) {
        // The bird has brought its bubble: the launcher takes touches.
        game.OnQueueSettled();
        // Limited to 600 frames, or 9.6 seconds of game time, so a launcher that stays locked
        // fails the touch check below instead of hanging the test.
        for (int frame = 0; frame < 600 && !game.GetCannon()->IsUnlocked(); ++frame)
            m_screen->UpdateLevel(16);
        const int32_t shots = game.GetShotsLeft();
        touches.OnTouchBegin(aim, aim);
        touches.OnTouchMove(aim, aim);
        for (int frame = 0; frame < 30; ++frame)
            m_screen->UpdateLevel(16);
        EXPECT_TRUE(game.GetCannon()->IsTouching());
        // Sent while the finger is still down. The release that follows is the same in both runs,
        // so this signal is their only difference.
        if (_resign)
            Engine::WillResignActiveChannel.Fire();
        touches.OnTouchEnd(aim, aim, true);
        m_screen->UpdateLevel(16);
        return shots - game.GetShotsLeft();
    };
    EXPECT_EQ(aimAndRelease(true), 0);
    EXPECT_FALSE(game.GetCannon()->IsTouching());
    // Repeats the gesture without the signal. Were this to cost nothing as well, the zero above
    // would prove only that the aim was bad.
    EXPECT_EQ(aimAndRelease(false), 1) << "an aim without the application set aside fires";
}

} // namespace
} // namespace Kelvane::Fizzgrove
