#include "source/game/Game.h"

// Next shot, swap, AI turns, tutorials and level end.

namespace Kelvane::Fizzgrove {

bool Game::OnBoardSettled()
{
    return false;
}

void Game::PrepareNextShot() {}

void Game::LoadNextBubble(bool) {}

void Game::EndLevel(bool) {}

void Game::QuitLevel() {}

int32_t Game::GetLevelNumber()
{
    return 0;
}

void Game::ShowWantedPigEscapedHerald(bool) {}

void Game::PickSummaryAdType(int32_t) {}

void Game::OnSwapTouched(bool) {}

void Game::ShowStartTime() {}

void Game::GrantStartShots() {}

void Game::GrantStartTime() {}

void Game::OnPullBackStarted() {}

void Game::OnPullBackFinished() {}

void Game::OnSwapStarted() {}

void Game::OnSwapFinished() {}

void Game::OnCannonStarted() {}

void Game::OnCannonFinished() {}

void Game::OnAITurnPending() {}

void Game::OnAITurnFinished() {}

void Game::StartBossTurn() {}

int32_t Game::GetBoardRowCount()
{
    return 0;
}

} // namespace Kelvane::Fizzgrove
