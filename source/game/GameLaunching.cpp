#include "source/game/Game.h"

// Launching shots, bird power and the launcher, launcher-view and character callbacks.

namespace Kelvane::Fizzgrove {

void Game::ActivateBirdPower(bool) {}

void Game::RemoveBirdBubblesOnMiss() {}

void Game::LoadBoostBubble(const BubbleType&, int32_t) {}

void Game::ApplyBoost(int32_t, int32_t, int32_t, int32_t) {}

void Game::OnCannonFired(ShotDescription&) {}

void Game::LaunchShot(const ShotDescription&, const Engine::Vec2&, const Engine::Vec2&, bool, float) {}

void Game::FireRemainingShot(float) {}

void Game::FireRemainingShotWith(RemainingShot&) {}

void Game::AimRemainingShot(int32_t, int32_t, float, float) {}

bool Game::IsCellOccupiedAt(const Engine::Vec2&)
{
    return false;
}

void Game::CellAt(const Engine::Vec2&, Cell&) {}

void Game::CellCentre(Cell, Engine::Vec2&) {}

void Game::SnapToCell(const Engine::Vec2&, Engine::Vec2&) {}

bool Game::HasAttachedNeighbour(Cell)
{
    return false;
}

Engine::Vec2 Game::GetBoardOrigin()
{
    return m_boardOrigin;
}

int32_t Game::GetTopRowIndicator()
{
    return 0;
}

bool Game::CanUseBoost()
{
    return false;
}

bool Game::CollectFallingBubblesAt(Cell, Engine::Array<IActor*>&)
{
    return false;
}

bool Game::HasFallingBubbleAt(Cell)
{
    return false;
}

void Game::OnBubbleArrived() {}

void Game::OnQueueSettled() {}

bool Game::IsPlayerAiming()
{
    return false;
}

bool Game::IsAngerMeterFull()
{
    return false;
}

} // namespace Kelvane::Fizzgrove
