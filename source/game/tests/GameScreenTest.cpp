#include "source/game/GameScreen.h"

#include "source/game/Game.h"
#include "source/game/tests/LevelTesting.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

using GameScreenTest = Testing::LevelTest;

TEST_F(GameScreenTest, MakesOneGameForItsLevelDrivesItAndDeletesIt)
{
    MapDescriptionLevel level(1, 2, nullptr);
    m_screen->UpdateLevel(16);
    EXPECT_EQ(m_screen->GetGame(), nullptr);

    m_screen->SetLevel(&level, LoadDetails("level_0002", 2));
    m_screen->UpdateLevel(16);
    Game* game = m_screen->GetGame();
    ASSERT_NE(game, nullptr);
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
    m_screen->Pause(true);
    m_screen->SetLevel(&level, LoadDetails("level_0002", 2));
    m_screen->UpdateLevel(16);
    ASSERT_NE(m_screen->GetGame(), nullptr);
    EXPECT_TRUE(m_screen->GetGame()->IsPaused());
    m_screen->Resume();
    EXPECT_FALSE(m_screen->GetGame()->IsPaused());
}

} // namespace
} // namespace Kelvane::Fizzgrove
