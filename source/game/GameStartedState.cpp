#include "source/game/GameStartedState.h"

#include "source/game/Game.h"

namespace Kelvane::Fizzgrove {

void GameStartedState::OnEnter(Game* _game)
{
    _game->GetCannon()->AddLock(kLauncherLock);
}

void GameStartedState::Update(Game* _game, uint32_t)
{
    _game->ChangeState(Game::kStatePlaying);
}

void GameStartedState::OnExit(Game* _game)
{
    _game->GetCannon()->RemoveLock(kLauncherLock);
}

} // namespace Kelvane::Fizzgrove
