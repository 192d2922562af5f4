/*
 * Decides what happens between shots: whether the level is over, which bubble goes into the
 * launcher next, when a computer-controlled turn starts and when a tutorial takes over.
 * PrepareNextShot settles whether a shot is due and hands over to LoadNextBubble, which a swap
 * also uses. OnBoardSettled and EndLevel set m_levelEnding and m_objectiveReached before they
 * change to the check-ended state, and PrepareNextShot loads nothing once the first is set. The
 * tutorial handlers come in pairs: one sets an override state and hooks a signal, the other undoes
 * both.
 */
#include "source/game/Game.h"

#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/AIPlayer.h"
#include "source/game/BossBehaviour.h"
#include "source/game/GameStateMachine.h"
#include "source/game/GameTimer.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/LevelHud.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/map/model/WorldDataModel.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/game/base/Cannon.h"
#include "source/game/InteractiveTutorialManager.h"
#include "source/game/SwapTargetTouch.h"

#include <utility>

// Next shot, swap, AI turns, tutorials and level end.

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kSoundSwap = 289;
// The started state's boosts.
constexpr int32_t kStartShots = 5;
constexpr int32_t kStartSeconds = 15;
// Profile statistic of swaps.
constexpr int32_t kProfileStatSwaps = 10;

} // namespace

// Returns true when the shots have run out, when the idle board has neither bubbles nor forecast
// rows, or when it ends the level itself. With no shots, no charged meter in a timed level and no
// pending pack events the answer starts as true; with 3 shots and 10 bubbles left it starts as
// false. An endless level with shots left also starts as false.
bool Game::OnBoardSettled()
{
    const bool meterFull = m_levelMode == kModeTimed && IsAngerMeterCharged();
    bool result = true;
    if (GetTotalShotsAvailable() != 0 || meterFull ||
        (m_boardManager != nullptr && m_boardManager->CountPendingPackEvents() != 0)) {
        result = m_boardIdle;
        if (m_levelMode == kModeEndless ||
            (m_boardManager != nullptr && (m_boardManager->CountBubbles() != 0 || m_boardManager->HasForecastRows())))
            result = false;
    }
    // A goal already met when play starts waits for the player's first shot: a
    // level is never decided, and its result never recorded, without one.
    if (!m_firstShotFired || !IsObjectiveComplete())
        return result;
    SetLauncherViewMode(kViewNormal, kViewFadeMs);
    m_levelEnding = true;
    m_objectiveReached = true;
    ChangeState(kStateCheckEnded);
    return true;
}

void Game::PrepareNextShot()
{
    if (m_levelEnding) {
        SetLauncherViewMode(kViewNormal, 0);
        return;
    }
    if (m_boardManager == nullptr)
        return;
    // The boss's turn is its AI player's: the turn's end prepares the shot while the state still shows the turn.
    if ((IsBossObjective() && m_aiPlayer != nullptr && m_aiPlayer->IsBusy()) || !m_boardIdle || m_birdPowerHeraldShowing)
        return;
    // A charged meter makes the bird's power the next shot, unless the board manager already holds
    // a shot of that type. This path returns without going through LoadNextBubble, so it lifts the
    // in-flight lock itself.
    if (IsAngerMeterCharged() && !m_boardManager->ContainsShotType(BirdPowerBubble(), false)) {
        if (m_cannon != nullptr)
            m_cannon->RemoveLock(kLockShotInFlight);
        ActivateBirdPower(false);
        if (m_characterManager != nullptr && GetShotsForDisplay() == 0 && m_levelMode != kModeTimed)
            m_characterManager->HideSpawner();
        return;
    }
    const int32_t available = GetTotalShotsAvailable();
    if (available == 0) {
        SetShotsLeft(0, false);
        return;
    }
    // The queue moves on here only when its current entry cannot be used; a usable one is loaded
    // as it stands.
    if (!m_boardManager->IsQueueEntryUsable(m_boardManager->GetCurrentEntry(), false))
        m_boardManager->AdvanceQueue(available, false);
    LoadNextBubble(false);
}

// Makes sure the current queue entry can be shot, queues the matching character animation and
// loads the cannon. A swap goes through all of it even with no shots available; with neither shots
// nor a swap, only the cannon load at the end happens.
void Game::LoadNextBubble(bool _swap)
{
    if (m_birdPowerHeraldShowing || m_boardManager == nullptr)
        return;
    const int32_t available = GetTotalShotsAvailable();
    if (available != 0 || _swap) {
        // The last shot is the reserve bubble when one was kept.
        if (m_levelMode != kModeTimed && available == 1 &&
            !(m_boardManager->GetReserveEntry() == BubbleBase::kEmptyType)) {
            m_boardManager->SetCurrentEntry(m_boardManager->GetReserveEntry());
            // Emptying the slot keeps the reserve bubble from being loaded a second time.
            m_boardManager->SetReserveEntry(BubbleBase::kEmptyType);
        }
        const BubbleType power = BirdPowerBubble();
        // The entry is read anew on each call, because AdvanceQueue changes which one is current.
        // A bird power bubble counts as unusable while the meter is not charged, even if the queue
        // would accept it.
        const auto unusable = [&] {
            const BubbleType& current = m_boardManager->GetCurrentEntry();
            return !m_boardManager->IsQueueEntryUsable(current, false) ||
                   (current == power && !IsAngerMeterCharged());
        };
        if (unusable()) {
            if (m_boardManager->PeekNextEntry().colour == 0) {
                // A type is drawn and not used, so the draws stay in step.
                BubbleType scratch = m_boardManager->PeekNextEntry();
                m_boardManager->NextShotTypeInto(scratch, false);
            }
            // At most two steps are taken, the second only when the first brought up another
            // unusable entry.
            m_boardManager->AdvanceQueue(available, false);
            if (unusable())
                m_boardManager->AdvanceQueue(available, false);
        }
        if (_swap) {
            if (m_characterManager != nullptr)
                m_characterManager->QueueRotate();
            if (m_cannon != nullptr)
                m_cannon->AddLock(kLockSwap);
            AudioManager::GetInstance().PlaySound(kSoundSwap);
            SetLauncherViewMode(kViewNormal, kViewFadeMs);
        } else {
            SetLauncherViewMode(kViewNormal, 0);
            if (m_cannon != nullptr)
                m_cannon->AddLock(kLockReload);
            if (m_characterManager != nullptr) {
                std::vector<BubbleType> coming;
                // The list is cut to the shots available, so the characters are not given more
                // bubbles than can be fired: with 2 shots and 3 other entries, the last entry is
                // dropped.
                m_boardManager->CopyOtherEntries(coming);
                if (coming.size() > size_t(available))
                    coming.resize(size_t(available));
                m_characterManager->QueueLoad(m_boardManager->GetCurrentEntry(), coming);
            }
        }
    }
    if (m_cannon != nullptr)
        m_cannon->LoadBubble(m_boardManager->GetCurrentEntry());
}

// _force overrides the checks on the idle board, the next entry, the shot count, the cannon's
// locks and the level's end, but not those on the state, the loaded bubble and the queue length.
// Without it, a player on the last shot gets no swap, since more than one must be available.
void Game::OnSwapTouched(bool _force)
{
    if (GetCurrentStateId() != kStatePlaying || m_cannon == nullptr || m_boardManager == nullptr)
        return;
    const BubbleType& loaded = m_cannon->GetLoadedBubble();
    if (loaded.kind != 1 && !(loaded == BirdPowerBubble()) && !BubbleBase::IsBoostShotKind(loaded))
        return;
    const std::vector<BubbleType>& entries = m_boardManager->GetQueueEntries();
    // An unfilled launcher queue has nothing to swap with.
    if (entries.size() < 2)
        return;
    bool swap = _force;
    const bool hasNext = !(m_boardManager->PeekNextEntry() == BubbleBase::kEmptyType);
    if (m_boardIdle && hasNext && GetTotalShotsAvailable() > 1 && m_cannon->IsUnlocked())
        swap = _force || !m_levelEnding;
    if (!swap)
        return;
    // The ring moves on, as the bird turns its bubbles: the loaded one goes to the back.
    m_boardManager->GetShotQueue().MoveToNextEntry();
    // The queue has to move first, because LoadNextBubble loads whichever entry is current when it
    // is called.
    LoadNextBubble(true);
    Player().IncrementStat(kProfileStatSwaps, 1);
    Player().AddDailyStat(DailyChallengesSaveData::kDaily_BubblesSwapped, 1);
}

void Game::EndLevel(bool _objectiveMet)
{
    SetLauncherViewMode(kViewNormal, kViewFadeMs);
    m_levelEnding = true;
    m_objectiveReached = _objectiveMet;
    ChangeState(kStateCheckEnded);
}

void Game::QuitLevel()
{
    // Quitting after the first shot goes through the lost state; before it, the level goes
    // straight to the ended state.
    ChangeState(m_firstShotFired ? kStateLost : kStateEnded);
}

int32_t Game::GetLevelNumber()
{
    return m_level != nullptr ? int32_t(m_level->GetNumber()) : m_levelDetails.levelNumber;
}

void Game::ShowWantedPigEscapedHerald(std::function<void()> _onFinished)
{
    m_wantedPigNode = m_wantedPigHerald.Show(m_foregroundNode, std::move(_onFinished));
}

int32_t Game::PickSummaryAdType(int32_t)
{
    // Without an advert manager no advert can show: the rotation has none to offer.
    const bool advertsOff = Engine::Adverts::AdManager::GetInstance() == nullptr;
    const AdHelper::eAdType type = AdHelper::PickFromRotation(advertsOff, Player().IsConnectedToFacebook());
    // eAdTypeCount means the rotation picked nothing; the loss reason then decides, with 0 giving
    // the extra-lives video.
    if (type != AdHelper::eAdTypeCount)
        return type;
    return m_lossReason == 0 ? AdHelper::eExtraLivesVideo : AdHelper::ePortfolioPromo;
}

void Game::ShowStartTime()
{
    ShowTimeLeft();
}

void Game::GrantStartShots()
{
    AddShots(kStartShots, false);
}

void Game::GrantStartTime()
{
    AddTime(kStartSeconds);
}

// Puts the tutorial state over the current one and lets the next cannon shot finish the tutorial.
// OnPullBackFinished has to disconnect the same handler, or later shots would go on calling
// FinishPullBack.
void Game::OnPullBackStarted()
{
    SetOverrideState(kStateInteractiveTutorial);
    if (m_cannon != nullptr)
        m_cannon->m_fired.Connect({this, &Game::OnPullBackShotFired});
}

void Game::OnPullBackFinished()
{
    if (m_cannon != nullptr)
        m_cannon->m_fired.Disconnect({this, &Game::OnPullBackShotFired});
    EndTutorialOverride();
}

void Game::OnPullBackShotFired()
{
    if (m_tutorialManager != nullptr)
        m_tutorialManager->FinishPullBack();
}

// Works like the pull-back pair, except that a touch on the swap target finishes the tutorial
// instead of a shot.
void Game::OnSwapStarted()
{
    SetOverrideState(kStateInteractiveTutorial);
    if (m_swapTargetTouch != nullptr)
        m_swapTargetTouch->m_touched.Connect({this, &Game::OnSwapTutorialTouched});
}

void Game::OnSwapFinished()
{
    if (m_swapTargetTouch != nullptr)
        m_swapTargetTouch->m_touched.Disconnect({this, &Game::OnSwapTutorialTouched});
    EndTutorialOverride();
}

void Game::OnSwapTutorialTouched()
{
    if (m_tutorialManager != nullptr)
        m_tutorialManager->FinishSwap();
}

void Game::OnCannonStarted()
{
    SetOverrideState(kStateInteractiveTutorial);
    if (m_cannon != nullptr)
        m_cannon->m_fired.Connect({this, &Game::OnCannonShotFired});
}

void Game::OnCannonFinished()
{
    if (m_cannon != nullptr)
        m_cannon->m_fired.Disconnect({this, &Game::OnCannonShotFired});
    EndTutorialOverride();
}

void Game::OnCannonShotFired()
{
    if (m_tutorialManager != nullptr)
        m_tutorialManager->FinishCannon();
}

void Game::EndTutorialOverride()
{
    if (m_stateMachine != nullptr)
        m_stateMachine->SetOverride(nullptr);
}

void Game::OnAITurnPending() {}

void Game::SetLauncherViewMode(int32_t _mode, uint32_t _fadeMs)
{
    // A fade time of 0 also turns the fade flag off, so the mode changes without a fade.
    if (m_cannonView != nullptr)
        m_cannonView->SetMode(_mode, _fadeMs != 0, _fadeMs, 0);
}

void Game::OnAITurnFinished()
{
    // The bird's power waits loaded in the launcher: no new shot is prepared.
    const bool powerLoaded = m_cannonView != nullptr && m_cannonView->GetMode() == kViewPower &&
                             m_boardManager != nullptr && m_boardManager->GetCurrentEntry() == BirdPowerBubble();
    // In a boss level PrepareNextShot does nothing while the AI player is busy, so the AI player
    // must be done with its turn before this runs.
    if (!powerLoaded && m_levelMode != kModeEndless)
        PrepareNextShot();
    if (m_aiPlayer != nullptr && m_hud != nullptr)
        m_hud->SetBossMeterShots(m_aiPlayer->GetBehaviour().shotsUntilTurn);
    ChangeState(kStatePlaying);
}

void Game::StartInfiniteLevelAITurnIfDue()
{
    // The turn starts once the count reaches the threshold: with a threshold of 3, counts 0 to 2
    // return here and 3 goes on. The count is cleared before the state change, so the next turn
    // needs a full set of shots again.
    if (m_levelMode != kModeEndless || m_infiniteLevelManager == nullptr || m_levelEnding ||
        m_shotsSinceAITurn < m_infiniteLevelManager->GetAITurnThreshold())
        return;
    m_shotsSinceAITurn = 0;
    ChangeState(kStateInfiniteLevelAI);
}

void Game::StartBossTurn()
{
    ChangeState(kStateBossTurn);
}

int32_t Game::GetBoardRowCount()
{
    return m_boardManager != nullptr ? m_boardManager->GetModel().LowestOccupiedRow() : 0;
}

} // namespace Kelvane::Fizzgrove
