#include "source/game/Game.h"

// Level set-up: every component of the level in its order, the state machine and the start-of-level tutorials. The level start (StartLevel) is in GameLevelStart.cpp.

namespace Kelvane::Fizzgrove {

void Game::Setup() {}

void Game::CreateStateMachine() {}

void Game::CheckStartTutorials() {}

bool Game::ShowPowerUpTutorial(int32_t)
{
    return false;
}

void Game::GrantWinStreakRewards() {}

void Game::CreateLevelView() {}

} // namespace Kelvane::Fizzgrove
