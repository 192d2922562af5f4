#include "source/game/Game.h"

// Boosts, bird power delivery and the HUD and anger-meter callbacks.

namespace Kelvane::Fizzgrove {

void Game::DeliverBoost(int32_t, bool) {}

void Game::UseFireball(bool) {}

void Game::UseCrusher(bool) {}

void Game::UseRainbow(bool) {}

void Game::UseTalonarEye(bool, bool) {}

void Game::OnBoostChosen(int32_t, int32_t) {}

int32_t Game::GetLoadedKind()
{
    return 0;
}

int32_t Game::GetNextKind()
{
    return 0;
}

bool Game::IsKindQueued(int32_t)
{
    return false;
}

bool Game::HasFreeQueuedBubble()
{
    return false;
}

bool Game::IsTalonarEyeFree()
{
    return false;
}

bool Game::IsLoadedBubbleFree()
{
    return false;
}

bool Game::CheckSpawnerBubbles()
{
    return false;
}

int32_t Game::GetReservedBoostState()
{
    return 0;
}

void Game::RestoreReplacedBubble() {}

void Game::RemoveQueuedBoost(int32_t) {}

bool Game::IsTalonarEyeActive()
{
    return false;
}

void Game::OnTalonarEyeUsed() {}

bool Game::IsLauncherUnlocked()
{
    return m_cannon != nullptr && m_cannon->IsUnlocked();
}

bool Game::IsBossTurn()
{
    return GetCurrentStateId() == kStateBossTurn;
}

bool Game::IsAngerMeterCharged()
{
    return false;
}

void Game::OnFingerBomb(const Engine::Vec2&) {}

void Game::OnMeterFull(float, float) {}

void Game::FireBirdPower() {}

void Game::OpenSettingsPanel() {}

Crosslane_Legacy::Signal2<bool, uint32_t>& Game::GetLauncherStateSignal()
{
    return m_cannon->GetLockChangedSignal();
}

} // namespace Kelvane::Fizzgrove
