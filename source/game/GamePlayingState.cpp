#include "source/game/GamePlayingState.h"

#include "source/audio/AudioManager.h"
#include "source/game/BucketRow.h"
#include "source/game/Game.h"
#include "source/game/InteractiveTutorialManager.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/GameTimer.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/actors/EntityManager.h"

namespace Kelvane::Fizzgrove {

void GamePlayingState::OnEnter(Game* _game)
{
    ReadHighlightSetting();
    if (_game->GetLevelMode() == Game::kModeTimed && m_clockGame == nullptr) {
        m_clockGame = _game;
        _game->GetLevelTimer()->m_expired.Connect({_game, &Game::OnLevelTimerExpired});
    }
    _game->ShowTimeLeft();
    AudioManager::GetInstance().PlaySound(kBubbleSwitchSound, false, 0, 1);
    m_lastShownSeconds = 0;
    // Timed levels scroll at twice the normal speed.
    PuzzleBoardManager* board = _game->GetBoardManager();
    if (_game->IsTimedObjective())
        board->SetFastScrollSpeed();
    else
        board->SetNormalScrollSpeed();
    _game->GetCannon()->RemoveLock(kReleasedLocks);
}

void GamePlayingState::UpdateClocks(Game* _game, uint32_t _dtMs)
{
    // While the level is over neither clock moves.
    if (_game->IsLevelEnding())
        return;
    if (_game->GetLevelMode() == Game::kModeTimed) {
        GameTimer* clock = _game->GetLevelTimer();
        clock->Update(_dtMs);
        const int32_t seconds = int32_t(clock->GetTime() / 1000);
        if (seconds != m_lastShownSeconds) {
            m_lastShownSeconds = seconds;
            _game->ShowTimeLeft();
            _game->OnTimerSecondsChanged(seconds);
        }
    }
    _game->GetPlayTimer()->Update(_dtMs);
}

void GamePlayingState::Update(Game* _game, uint32_t _dtMs)
{
    // A resolved shot: out of shots, or a settled board, ends play for the check.
    if (!_game->IsLevelEnding() && _game->IsBoardIdle()) {
        _game->CheckOutOfShots();
        // Either test may end play itself; the end is then not entered a second time.
        if (_game->OnBoardSettled() && !_game->IsLevelEnding())
            _game->EndPlayForCheck();
    }
    UpdateClocks(_game, _dtMs);
    _game->GetCannon()->Update(_dtMs);
    UpdateAimHighlight(_game);
    _game->GetSimulationLayer()->Update(_dtMs);

    _game->ResolveBossLevelHits();
    if (!_game->IsBoardIdle() && _game->ProcessPackHitEvents()) {
        _game->SetBoardIdle(true);
        _game->PrepareNextShot();
        _game->StartInfiniteLevelAITurnIfDue();
    }
    _game->GetBucketRow()->Update(float(_dtMs));

    PuzzleBoardManager* board = _game->GetBoardManager();
    board->ScrollStep();
    board->Update(_dtMs);
    board->DropPendingFloaters();

    _game->UpdateParticles(_dtMs);
    _game->UpdateViews(_dtMs);
    _game->GetActors()->Update(float(_dtMs));
    _game->UpdateActors(_dtMs);
    if (_game->IsRetryFlagSet() && _game->GetCannon()->IsUnlocked()) {
        _game->ClearRetryFlag();
        if (InteractiveTutorialManager* tutorials = _game->GetInteractiveTutorialManager())
            tutorials->TryStart();
    }
}

void GamePlayingState::OnExit(Game* _game)
{
    if (m_clockGame != nullptr) {
        m_clockGame->GetLevelTimer()->m_expired.Disconnect({m_clockGame, &Game::OnLevelTimerExpired});
        m_clockGame->GetLevelTimer()->Stop();
        m_clockGame = nullptr;
    }
    _game->GetPlayTimer()->Stop();
}

} // namespace Kelvane::Fizzgrove
