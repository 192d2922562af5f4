#include "source/game/Game.h"

// The frame, state changes, pause, darkening, flash and shake, and the level result.

namespace Kelvane::Fizzgrove {

void Game::Update(uint32_t) {}

void Game::ChangeState(int32_t) {}

void Game::SetOverrideState(int32_t) {}

void Game::ShutdownStateMachine() {}

int32_t Game::GetCurrentStateId() const
{
    return -2;
}

void Game::Pause(bool) {}

void Game::Resume() {}

void Game::UpdatePauseHandling(uint32_t) {}

void Game::ClearLauncherPressed() {}

void Game::CloseSettingsPanel() {}

void Game::SetScreenDarken(bool, float) {}

void Game::ShowFlash(bool) {}

void Game::StartShake() {}

void Game::SetResultMood(bool) {}

void Game::UpdateActors(uint32_t) {}

PhysicsWorld* Game::GetPhysicsWorld()
{
    return nullptr;
}

void Game::RecordLevelResult(bool) {}

void Game::AddToStat(uint32_t, int32_t) {}

void Game::PushPendingBoost(uint32_t) {}

uint32_t Game::PopPendingBoost()
{
    return 0;
}

void Game::PushTutorialGift(uint32_t) {}

uint32_t Game::PopTutorialGift()
{
    return 0;
}

} // namespace Kelvane::Fizzgrove
