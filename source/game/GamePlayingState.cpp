#include "source/game/GamePlayingState.h"

#include "source/audio/AudioManager.h"
#include "source/game/BucketRow.h"
#include "source/game/Game.h"
#include "source/game/InteractiveTutorialManager.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/GameTimer.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/actors/EntityManager.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/base/Cannon.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/LevelHud.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/TQNUsers/TQNPlayer.h"

namespace Kelvane::Fizzgrove {

namespace {

// A tower floor in play is stamped this often, so a game killed mid-floor is known at the next start.
constexpr uint32_t kTowerStampMs = 5000;
// The endless level's opponent waits until no falling bubble is this fast.
constexpr float kFallingSettledSpeed = 0.6f;
// Boosts a continue grants fly in from the screen's middle after this delay.
constexpr uint32_t kPendingBoostDelayMs = 50;

} // namespace

void GamePlayingState::OnEnter(Game* _game)
{
    m_clockCheckMs = 0;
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
    // A power-up the continue granted comes in as play resumes, given.
    if (const int32_t pending = _game->GetPendingPowerUp(); pending != 0) {
        _game->SetPendingPowerUp(0);
        _game->FlyBoostToLauncher(pending, nullptr, true, kPendingBoostDelayMs);
    }
    _game->GetCannon()->RemoveLock(kReleasedLocks);
}

void GamePlayingState::StampTowerFloor(Game* _game, uint32_t _dtMs)
{
    m_clockCheckMs += _dtMs;
    if (_game->GetLevel()->GetMapId() != kChallengeTowerMapId || m_clockCheckMs <= kTowerStampMs)
        return;
    m_clockCheckMs = 0;
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr)
        return;
    if (MapProgress* tower = player->GetWorldProgress().GetMapProgress(kChallengeTowerMapId))
        tower->StampProgressTime();
    // From the first shot on, a floor left without a result is lost at the next start.
    if (_game->IsFirstShotFired())
        player->GetEventSaveDataService().SetChallengeTowerResetProgress(true);
}

void GamePlayingState::UpdateBoostButtons(Game* _game)
{
    LevelHud* hud = _game->GetHud();
    GameBottomHudSection* bar = hud != nullptr ? hud->GetBottomSection() : nullptr;
    const CannonView* view = _game->GetCannonView();
    const Cannon* cannon = _game->GetCannon();
    if (bar == nullptr || view == nullptr)
        return;
    const bool powerQueued = _game->IsBirdPowerQueued();
    const bool unlocked = cannon->IsUnlocked();
    const BubbleBase::BubbleType& loaded = cannon->GetLoadedBubble();
    const int32_t kind = loaded.kind;
    const bool empty = loaded == BubbleBase::kEmptyType;
    const int32_t viewKind = view->GetLoadedShot().kind;
    const bool longAim = view->IsLongAim();
    const bool current = _game->GetCurrentStateId() == GetId();
    if (powerQueued || (unlocked && kind != 1) || (!unlocked && empty && viewKind != 1)
        || (!unlocked && !empty && !(viewKind == 1 && kind == 1)))
        bar->RefreshForLoadedShot();
    else if (!unlocked && !current)
        bar->RefreshForLoadedShot();
    else if (longAim && view->GetKeepLongAim())
        bar->RefreshForLoadedShot();
    else
        bar->EnableBoosts();
    // The eagle eye is spent the first time the player aims with it on.
    if (cannon->IsTouching() && longAim)
        bar->UseEagleEye();
}

void GamePlayingState::StartEndlessTurnIfDue(Game* _game)
{
    if (_game->GetLevelMode() != Game::kModeEndless || _game->GetCurrentStateId() == Game::kStateInfiniteLevelAI
        || _game->IsLevelEnding() || !_game->IsBoardIdle())
        return;
    FallingBubbleActorsManager* falling = _game->GetFallingBubbles();
    if ((falling != nullptr && falling->IsAnyFasterThan(kFallingSettledSpeed)) || _game->IsObjectiveTwoDone())
        return;
    _game->StartInfiniteLevelAITurnIfDue();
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
    StampTowerFloor(_game, _dtMs);
    // A resolved shot: out of shots, or a settled board, ends play for the check.
    if (!_game->IsLevelEnding() && _game->IsBoardIdle()) {
        _game->CheckOutOfShots();
        // Either test may end play itself; the end is then not entered a second time.
        if (_game->OnBoardSettled() && !_game->IsLevelEnding())
            _game->EndPlayForCheck();
    }
    if (_game->IsRetryFlagSet() && _game->GetCannon()->IsUnlocked()) {
        _game->ClearRetryFlag();
        if (InteractiveTutorialManager* tutorials = _game->GetInteractiveTutorialManager())
            tutorials->TryStart();
    }
    UpdateClocks(_game, _dtMs);
    _game->GetCannon()->Update(_dtMs);
    UpdateAimHighlight(_game);
    _game->GetSimulationLayer()->Update(_dtMs);

    _game->ResolveBossLevelHits();
    if (!_game->IsBoardIdle() && _game->ProcessPackHitEvents()) {
        _game->SetBoardIdle(true);
        _game->PrepareNextShot();
    }
    UpdateBoostButtons(_game);
    _game->GetBucketRow()->Update(float(_dtMs));
    StartEndlessTurnIfDue(_game);

    PuzzleBoardManager* board = _game->GetBoardManager();
    board->ScrollStep();
    board->Update(_dtMs);
    board->DropPendingFloaters();

    _game->UpdateParticles(_dtMs);
    _game->UpdateViews(_dtMs);
    _game->GetActors()->Update(float(_dtMs));
    _game->UpdateActors(_dtMs);
}

void GamePlayingState::OnExit(Game* _game)
{
    if (LevelHud* hud = _game->GetHud())
        if (GameBottomHudSection* bar = hud->GetBottomSection())
            bar->DisableBoosts();
    if (m_clockGame != nullptr) {
        m_clockGame->GetLevelTimer()->m_expired.Disconnect({m_clockGame, &Game::OnLevelTimerExpired});
        m_clockGame->GetLevelTimer()->Stop();
        m_clockGame = nullptr;
    }
    _game->GetPlayTimer()->Stop();
}

} // namespace Kelvane::Fizzgrove
