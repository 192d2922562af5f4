#include "source/game/GamePlayingState.h"

#include "source/game/Game.h"
#include "source/game/GameSimulationLayer.h"
#include "source/game/GameTimer.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/actors/EntityManager.h"

namespace Kelvane::Fizzgrove {

void GamePlayingState::OnEnter(Game* _game)
{
    if (_game->GetLevelMode() == Game::kModeTimed)
        _game->GetLevelTimer()->m_expired.Connect({_game, &Game::OnLevelTimerExpired});
    _game->GetCannon()->RemoveLock(kReleasedLocks);
}

void GamePlayingState::OnExit(Game* _game)
{
    if (_game->GetLevelMode() == Game::kModeTimed)
        _game->GetLevelTimer()->m_expired.Disconnect({_game, &Game::OnLevelTimerExpired});
}

void GamePlayingState::Update(Game* _game, uint32_t _dtMs)
{
    // A resolved shot: out of shots, or a settled board, ends play for the check.
    // Either test may end play itself; the end is then not entered a second time.
    if (!_game->IsLevelEnding() && _game->IsBoardIdle()) {
        _game->CheckOutOfShots();
        if (_game->OnBoardSettled() && !_game->IsLevelEnding())
            _game->EndPlayForCheck();
    }
    _game->GetCannon()->Update(_dtMs);
    _game->GetSimulationLayer()->Update(_dtMs);

    _game->ResolveBossLevelHits();
    if (!_game->IsBoardIdle() && _game->ProcessPackHitEvents()) {
        _game->SetBoardIdle(true);
        _game->PrepareNextShot();
    }

    PuzzleBoardManager* board = _game->GetBoardManager();
    board->ScrollStep();
    board->Update(_dtMs);
    board->DropPendingFloaters();

    _game->GetActors()->Update(float(_dtMs));
    _game->UpdateActors(_dtMs);
}

} // namespace Kelvane::Fizzgrove
