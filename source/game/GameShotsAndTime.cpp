#include "source/game/Game.h"

// Shots left, the level clock and continues.

namespace Kelvane::Fizzgrove {

int32_t Game::GetShotsLeft()
{
    return 0;
}

int32_t Game::GetShotsForDisplay()
{
    return 0;
}

int32_t Game::GetTimeForDisplay()
{
    return 0;
}

int32_t Game::GetTimeLeftForHud()
{
    return 0;
}

int32_t Game::GetTotalShotsAvailable()
{
    return 0;
}

void Game::SetShotsLeft(int32_t, bool) {}

void Game::AddShots(int32_t, bool) {}

void Game::AddTime(int32_t) {}

void Game::CheckOutOfShots() {}

void Game::EndPlayForCheck() {}

void Game::OnTimerSecondsChanged(int32_t) {}

void Game::OnInfoViewEvent(int32_t) {}

void Game::OnPowerUpEventSimple(int32_t) {}

void Game::OnBottomSectionEvent() {}

bool Game::IsBonusBubblesMiniRunning()
{
    return false;
}

void Game::OnClockBubblePopped(const BubbleType&, IActor*) {}

bool Game::ContinueWithShots(int32_t, int32_t, bool)
{
    return false;
}

bool Game::ContinueWithTime(int32_t, int32_t)
{
    return false;
}

void Game::OnContinueDeclined() {}

bool Game::CompleteWithMinimumScore()
{
    return false;
}

} // namespace Kelvane::Fizzgrove
