/*
 * Decides how a level ends once play has run out. While this state is current it runs the playing
 * state's update itself, so the board keeps moving, and steps m_phase from 3 (entry) through 1
 * (armed bombs) and 2 (settling) to 4 (decision). A completed objective cuts this short and goes
 * to the won state. m_timerMs is shared between phases: it counts up while the time-up text shows
 * and down while the board settles.
 */
#include "source/game/GameCheckEndedState.h"

#include "source/game/Game.h"
#include "source/game/GameStateTable.h"
#include "source/game/GameTimer.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/hud/ArcadeTextView.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/LevelHud.h"

namespace Kelvane::Fizzgrove {

namespace {
constexpr uint32_t kStatMovesLeft = 19;
constexpr uint32_t kStatTimeLeft = 11;
constexpr uint32_t kStatSpinGoalDone = 3;
constexpr uint32_t kStatClearGoalDone = 5;
constexpr int32_t kClearTopObjective = 0;
const Engine::Vec2 kTimeUpPosition(320.0f, 480.0f);
constexpr int32_t kUnlimited = 16;
constexpr float kFastFall = 0.6f;
constexpr uint32_t kTimeUpMinMs = 1000;
// Takes the place of the 2000 ms settle wait once the time-up text has had its 3000 ms.
constexpr int32_t kAfterTimeUpMs = 150;
} // namespace

void GameCheckEndedState::OnEnter(Game* _game)
{
    m_phase = 3;
    m_timerMs = kSettleMs;
    m_timeUpShown = false;
    if (LevelHud* hud = _game->GetHud())
        if (GameBottomHudSection* bar = hud->GetBottomSection())
            bar->DisableBoosts();
    if (_game->GetEndReason() == Game::kEndWithoutContinue)
        _game->ChangeState(Game::kStateLost);
    // Held until OnExit, because the playing state's update goes on running under this state.
    _game->GetCannon()->AddLock(kLauncherLock);

    const bool unlimited = _game->GetLevelDetails().hasInfiniteShotsOrTime;
    const bool timed = _game->GetLevelMode() == Game::kModeTimed;
    GameStats& stats = _game->GetStats();
    // Unlimited levels store 16 in both statistics. Otherwise a timed level stores 0 moves, and
    // the time is cut to whole seconds, so 12999 ms is stored as 12.
    stats.SetStat(kStatMovesLeft, unlimited ? kUnlimited : timed ? 0 : _game->GetShotsLeft());
    stats.SetStat(kStatTimeLeft, unlimited ? kUnlimited : int32_t(_game->GetLevelTimer()->GetTime() / 1000));
}

void GameCheckEndedState::AdvanceEntryPhase(Game* _game, uint32_t _dtMs)
{
    // Tested before the win, so a timed level with under a second left shows the text even if it
    // is won; phase 4 then picks the won state.
    if (_game->GetLevelMode() == Game::kModeTimed && _game->GetLevelTimer()->GetTime() < kTimeUpMinMs) {
        // The first pass clears the settle time left by OnEnter so that the timer can count up.
        // With 16 ms frames the 188th pass reaches 3008 and moves on.
        if (!m_timeUpShown) {
            _game->GetArcadeText()->ShowTimeUpText(kTimeUpPosition);
            m_timeUpShown = true;
            m_timerMs = 0;
        }
        m_timerMs += int32_t(_dtMs);
        if (m_timerMs >= kTimeUpShowMs) {
            m_phase = 1;
            m_timerMs = kAfterTimeUpMs;
        }
    } else if (_game->GetLevelMode() == Game::kModeEndless) {
        // A full anger meter keeps an endless level in the entry phase, and the test repeats on
        // the next idle frame.
        if (!_game->IsAngerMeterFull())
            m_phase = 1;
    } else if (_game->IsWon()) {
        _game->ChangeState(Game::kStateWon);
    } else {
        m_phase = 1;
    }
}

void GameCheckEndedState::Update(Game* _game, uint32_t _dtMs)
{
    if (_game->IsObjectiveComplete()) {
        _game->SetWon(true);
        _game->ChangeState(Game::kStateWon);
        return;
    }
    // This update may change the state itself, which is why the current state's id is compared
    // below before this one decides anything.
    if (GameState* playing = _game->GetStateTable()->Get(Game::kStatePlaying))
        playing->Update(_game, _dtMs);
    // A shot still being processed holds the decision; the board keeps moving.
    if (!_game->IsBoardIdle() || _game->GetCurrentStateId() != GetId())
        return;

    FallingBubbleActorsManager* falling = _game->GetFallingBubbles();
    switch (m_phase) {
    case 3:
        AdvanceEntryPhase(_game, _dtMs);
        break;
    case 1:
        // The settle timer stands still until no bomb is armed.
        if (!falling->IsAnyBombArmed())
            m_phase = 2;
        break;
    case 2:
        m_timerMs -= int32_t(_dtMs);
        // One fast bubble restarts the full 2000 ms, even when only the 150 ms after the time-up
        // text was running. Without such a bubble, 16 ms frames use up 2000 ms in 125 passes.
        if (falling->IsAnyFasterThan(kFastFall)) {
            m_timerMs = kSettleMs;
            break;
        }
        // Flying collectibles land before the level is decided.
        if (m_timerMs > 0 || _game->GetCollectionAnimations()->GetInFlightCount() > 0)
            break;
        if (_game->IsObjectiveComplete()) {
            // Decided in this frame's play: the level is over, as the end of play would mark it.
            _game->MarkWonAndCheck();
            _game->ChangeState(Game::kStateWon);
        } else {
            m_phase = 4;
        }
        break;
    case 4:
        if (_game->IsWon()) {
            _game->SetEndReason(0);
            _game->ChangeState(Game::kStateWon);
            break;
        }
        // An end reason that is already set is kept; only 0 is filled in from the level's mode.
        if (_game->GetEndReason() == 0)
            _game->SetEndReason(_game->GetLevelMode() == Game::kModeTimed ? Game::kEndOutOfTime : Game::kEndOutOfShots);
        _game->ChangeState(Game::kStateCheckContinue);
        break;
    default:
        m_phase = 1;
        break;
    }
}

void GameCheckEndedState::OnExit(Game* _game)
{
    _game->GetCannon()->RemoveLock(kLauncherLock);
    GameStats& stats = _game->GetStats();
    // Only one of the two goal statistics is written, and the clear-top objective takes precedence
    // over a rotating board.
    if (_game->GetObjectiveType() == kClearTopObjective) {
        stats.SetStat(kStatClearGoalDone, _game->GetObjectiveCounter());
    } else if (_game->IsRotatingBoard()) {
        // The bubbles still held around the centre: directions 1 to 6.
        const PuzzleBoardModel& model = _game->GetBoardManager()->GetModel();
        // Ends between 0 and 6, one for each occupied neighbour of the centre cell.
        int32_t held = 0;
        for (int32_t direction = 1; direction <= 6; ++direction)
            held += model.GetNeighbourBubble(_game->GetRotationCentreCell(), direction) != nullptr ? 1 : 0;
        stats.SetStat(kStatSpinGoalDone, held);
    }
}

} // namespace Kelvane::Fizzgrove
