/*
 * Turns board events into changes of shots, clock, game state and launcher, and into the sounds,
 * particles and flights that show them. The visual helpers are optional and are checked for null
 * before use. Handlers that give or take shots or time launch their flights before changing the
 * value, so the display can hold the old one; when shots arrive at an empty launcher,
 * OnShotQueueChanged and then PrepareNextShot bring it back into use. Removed and collected
 * bubbles report their cells to OnTopRowCellCleared, which decides whether a cell matters to the
 * level's objective.
 */
#include "source/audio/AudioManager.h"
#include "source/game/AIPlayer.h"
#include "source/game/BubbleAnimations.h"
#include "source/game/FinalBubbleDrop.h"
#include "source/game/Game.h"
#include "source/game/GameStartedState.h"
#include "source/game/GameStateTable.h"
#include "source/game/GameTimer.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/actors/CollectionAnimation.h"
#include "source/game/actors/PlayAreaWalls.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/base/BubbleArt.h"
#include "source/game/base/GameHelper.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/base/Score.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/effects/OrchelFragment.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/ScoreAnimationList.h"
#include "source/game/hud/TopLevelIndicatorView.h"
#include "source/infinite_level/InfiniteLevelManager.h"

#include <algorithm>
#include <vector>

// Board events, special bubbles and board rotation.

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Vec2;

constexpr int32_t kLossFatalBubble = 3;
// A time bonus leaves the clock's whole seconds plus this.
constexpr uint32_t kTimeBonusMs = 5999;
// Used for shots given and shots taken alike, and as the cap on queue places renewed by one bonus.
constexpr int32_t kShotsPerBonusBubble = 3;
// A time bonus flies to the clock, a shot bonus to the swap point, each pop of the chain 120 ms after the last.
const Engine::Vec2 kTimeBonusTarget(510.0f, 815.0f);
const Engine::Vec2 kShotBonusTarget(225.0f, 855.0f);
constexpr uint32_t kBonusChainStepMs = 120;
constexpr uint32_t kBonusFlightStartMs = 100;
constexpr float kDarkenHoldMs = 500.0f;

constexpr int32_t kSoundBlast = 319;
constexpr int32_t kSoundKind5 = 322;
constexpr int32_t kSoundKind44 = 329;
constexpr int32_t kSoundMoreShots = 328;
constexpr int32_t kSoundFewerShots = 326;
constexpr int32_t kSoundGift = 335;
constexpr int32_t kSoundConversion = 317;
// A conversion's bubble rises two rows out of the flower over this long before it flies on.
constexpr int16_t kConversionRiseRows = 2;
// Has to match the two 50 ms phases of the rising flight in OnConversionLaunched, because the
// second flight starts after this wait.
constexpr uint32_t kConversionRiseMs = 100;
constexpr int32_t kConversionFlightKind = 24;
constexpr int32_t kSoundKind37 = 288;

// The burst between a kind-13 bubble's two halves: its sparks, their life and delay, and
// how far they spread (pixels per 100 ms).
constexpr int32_t kFragmentBurstCount = 8;
constexpr int32_t kFragmentBurstLifeMs = 200;
constexpr int32_t kFragmentBurstDelayMs = 25;
constexpr float kFragmentBurstSize = 40.0f;

// The trail the cell-trail animation leaves; a blast carries it.
constexpr uint32_t kCellTrailEffect = 0x41C0D7E2;

} // namespace

void Game::OnScrollDownStarted(bool _atLimit)
{
    if (_atLimit && m_ceiling != nullptr)
        m_ceiling->LowerCeiling();
    // Only the start state wants to know about the intro scroll, so the cast is tried only while
    // that state is current; a state of another type is skipped.
    if (GetCurrentStateId() == kStateStarted)
        if (auto* started = dynamic_cast<GameStartedState*>(m_states->Get(kStateStarted)))
            started->OnIntroScrollStarted(this);
    // The character reacts to the board coming down only during a run of misses, and m_score has
    // to exist by now.
    if (m_score->m_consecutiveMisses != 0 && m_characterManager != nullptr)
        m_characterManager->RequestAnimation(12, 3);
}

void Game::OnScrollUpStarted(bool _atLimit)
{
    if (_atLimit && m_ceiling != nullptr)
        m_ceiling->RaiseCeiling();
}

// One row shows the markers and stops there; two rows hide them and stop; three or more hide them
// and also shift what is tied to cells.
void Game::OnRowsScrolled(int32_t _rows, bool _downward)
{
    // The top-row markers show only while the board scrolls by less than two rows.
    if (m_topLevelIndicator != nullptr) {
        if (_rows < 2)
            m_topLevelIndicator->Show(_downward);
        else
            m_topLevelIndicator->Hide();
    }
    // Two rows or fewer move nothing that is tied to a cell.
    if (_rows <= 2)
        return;
    // The helpers are told the direction, +1 for down and -1 for up, and not the number of rows.
    const int32_t delta = _downward ? 1 : -1;
    if (m_particles != nullptr)
        m_particles->ShiftRows(delta);
    if (m_scoreAnimations != nullptr)
        m_scoreAnimations->ShiftCellRows(delta);
    if (m_collectionAnimations != nullptr)
        m_collectionAnimations->ShiftRows(delta);
    if (m_bubbleAnimations != nullptr) {
        if (_downward)
            m_bubbleAnimations->ShiftRowsDown();
        else
            m_bubbleAnimations->ShiftRowsUp();
    }
    if (m_finalBubbleDrop != nullptr) {
        if (_downward)
            m_finalBubbleDrop->ShiftRowsDown();
        else
            m_finalBubbleDrop->ShiftRowsUp();
    }
}

void Game::OnScrollFinished()
{
    m_boardManager->RefreshBoard();
}

void Game::OnForecastingChanged()
{
    m_boardManager->SetIntroMode(false);
    if (m_ceiling != nullptr)
        m_ceiling->RaiseCeiling();
    m_boardManager->OnRowsShifted(0, 0, 0.0f);
    m_boardManager->OnBoardChanged(true);
}

void Game::OnBossCellFound(Cell _cell)
{
    // Passing false, unlike the other GridToWorld calls here, takes the cell's place without the
    // board's rotation, since this is the point the board turns about.
    GetPhysicsWorld()->SetRotationCentre(m_boardGeometry->GridToWorld(_cell, false));
}

// The struck cell can differ from the bubble's own m_cell, so both are passed on; the hit effect
// plays at the struck one.
void Game::OnBubbleStruck(ActorPackBubble* _bubble, Cell _cell, float _strength)
{
    const Vec2 centre = m_boardGeometry->GridToWorld(_cell, true);
    PlayBlockerHitEffect(_bubble, centre);
    m_boardManager->OnShotHitsMultiHitBubble(_bubble->m_cell, _cell, centre, Vec2(0.0f, 0.0f),
                                             BubbleBase::IsKind21Or22(_bubble->GetType()), _strength);
}

// Reports each linked cell as well as the bubble's own, and leaves it to OnTopRowCellCleared to
// drop those outside row 0. A bubble at column 4, row 1 with a link offset of (0, -1) therefore
// counts through column 4, row 0.
void Game::OnLinkedBubbleRemoved(ActorPackBubble* _bubble)
{
    for (uint32_t i = 0; i < _bubble->m_linkOffsets.GetCount(); ++i)
        OnTopRowCellCleared(Cell(short(_bubble->m_cell.x + _bubble->m_linkOffsets[i].x),
                                 short(_bubble->m_cell.y + _bubble->m_linkOffsets[i].y)),
                            0);
    OnTopRowCellCleared(_bubble->m_cell, 0);
}

// Loads the queue's current bubble into the launcher. Call it after the shot count has changed,
// because a count of zero in an untimed level sends the launcher view back to normal and loads
// nothing.
void Game::OnShotQueueChanged()
{
    if (!IsTimedObjective() && GetTotalShotsAvailable() == 0) {
        SetLauncherViewMode(kViewNormal, kViewFadeMs);
        if (m_characterManager != nullptr)
            m_characterManager->ClearSpawner();
        return;
    }
    BubbleType current = m_boardManager->GetCurrentEntry();
    // The advance is tried once, and the entry is read again afterwards because current is a copy
    // from before it.
    if (!m_boardManager->IsQueueEntryUsable(current, false)) {
        m_boardManager->AdvanceQueue(GetTotalShotsAvailable(), false);
        current = m_boardManager->GetCurrentEntry();
    }
    // The cannon, its view and the character are all given the same bubble, so what is shown
    // matches what will be fired.
    m_cannon->LoadBubble(current);
    if (m_cannonView != nullptr)
        m_cannonView->SetLoadedShot(current);
    if (m_characterManager != nullptr)
        m_characterManager->QueueLoad(current, m_boardManager->GetQueueEntries());
}

// In a timed level this adds time; in others it adds one shot. _order is the place in the chain: 2
// delays the flight by 240 ms, and a negative value counts as 0.
void Game::OnTimeBonus(Cell _cell, int32_t _order)
{
    // Launched first: in flight, the bonus holds the shown time or shots at their old value.
    const ActorPackBubble* bubble = m_boardManager->GetModel().GetPackBubbleAt(_cell);
    if (m_collectionAnimations != nullptr && bubble != nullptr)
        m_collectionAnimations->LaunchBonus(int32_t(_cell.Pack()),
                                            m_levelMode == kModeTimed ? kTimeBonusTarget : kShotBonusTarget,
                                            bubble->GetType(), uint32_t(std::max(_order, 0)) * kBonusChainStepMs,
                                            kBonusFlightStartMs);
    if (m_levelMode == kModeTimed) {
        // The division drops the part second: 42,300 ms becomes 42,000 and then 47,999. The gain
        // is thus between 5,000 and 5,999 ms, and the whole seconds go up by five.
        m_levelTimer->SetTime(m_levelTimer->GetTime() / 1000 * 1000 + kTimeBonusMs);
        return;
    }
    const int32_t shots = GetShotsLeft();
    SetShotsLeft(shots + 1, false);
    // shots still holds the count from before the bonus. Zero means the launcher had run dry and
    // must be loaded again; otherwise it already has a bubble.
    if (shots == 0) {
        OnShotQueueChanged();
        PrepareNextShot();
    }
}

// Shows a conversion that should arrive after _delay ms. Kind 51 makes one flight that carries the
// source's own bubble, while other kinds make two flights in a row that carry the new one.
void Game::OnConversionLaunched(ActorPackBubble* _source, const BubbleType& _type, Cell _sourceCell, Cell _target,
                                uint32_t _delay)
{
    AudioManager& audio = AudioManager::GetInstance();
    if (_source->GetType().kind == 51) {
        // The gift flies from the flower to the bubble it becomes, bursting open where it starts.
        if (m_collectionAnimations != nullptr)
            LaunchConversionFlight(_source->GetType(), _sourceCell, _target, {0, 0, _delay, 0, 0}, 1.0f, 1.0f);
        if (m_particles != nullptr)
            m_particles->AddFlowerBurst(m_boardGeometry->GridToWorld(_sourceCell, true),
                                        ParticleEffectLibrary::kFlowerPopTexture);
        // Several gifts can start close together, so a sound that is still playing is not started
        // again.
        if (!audio.IsSoundPlaying(kSoundGift))
            audio.PlaySound(kSoundGift);
        return;
    }
    // The new bubble rises out of the flower, then flies to the bubble it turns into.
    if (m_collectionAnimations != nullptr) {
        // A flower in row 1 gives row -1, above the board; the row is signed, so it can hold that.
        const Cell above(_sourceCell.x, int16_t(_sourceCell.y - kConversionRiseRows));
        // The rise uses up part of the delay: 400 ms leaves 300 for the second flight. The check
        // stops the unsigned subtraction from wrapping when the delay is shorter than the rise, so
        // 60 ms leaves 0.
        const uint32_t rest = _delay > kConversionRiseMs ? _delay - kConversionRiseMs : 0;
        LaunchConversionFlight(_type, _sourceCell, above, {0, 50, 0, 50, 0}, 0.1f, 0.8f);
        // Starts at the cell and the scale of 0.8 where the first flight ends, so the two look
        // like one movement.
        LaunchConversionFlight(_type, above, _target, {kConversionRiseMs, 0, 0, rest, 0}, 0.8f, 1.0f);
    }
    audio.PlaySound(kSoundConversion);
}

// Needs m_collectionAnimations to be set, which both branches of OnConversionLaunched check first.
// If no flight could be launched, the bubble is simply not shown.
void Game::LaunchConversionFlight(const BubbleType& _type, Cell _from, Cell _to, const ConversionPhases& _phases,
                                  float _fromScale, float _toScale)
{
    CollectionAnimationSettings flight;
    flight.type = kConversionFlightKind;
    flight.delay = _phases.delayMs;
    flight.phase1Duration = _phases.phase1Ms;
    flight.phase2Duration = _phases.phase2Ms;
    flight.phase3Duration = _phases.phase3Ms;
    flight.phase4Duration = _phases.phase4Ms;
    flight.startScale = _fromScale;
    flight.peakScale = _toScale;
    flight.startOnBoard = true;
    flight.endOnBoard = true;
    flight.showTrail = false;
    flight.startCell = _from;
    flight.endCell = _to;
    if (CollectionAnimation* launched = m_collectionAnimations->LaunchWithParams(0, flight))
        launched->SetBubble(_type);
}

// Reports only the bubble's own cell, not its linked ones as OnLinkedBubbleRemoved does.
// OnCollectEffectB does the same.
void Game::OnCollectEffectA(ActorPackBubble* _bubble, uint32_t _delay)
{
    OnTopRowCellCleared(_bubble->m_cell, _delay);
}

void Game::OnCollectEffectB(ActorPackBubble* _bubble, uint32_t _delay)
{
    OnTopRowCellCleared(_bubble->m_cell, _delay);
}

// Picks the reaction by the bubble's kind; kinds not listed do nothing. _data matters only to kind
// 46, where 1 keeps GrantBonusShots from reloading the launcher.
void Game::OnSpecialBubbleTriggered(ActorPackBubble* _bubble, int32_t _data)
{
    AudioManager& audio = AudioManager::GetInstance();
    switch (_bubble->GetType().kind) {
    case 4:
    case 36:
    case 42:
    case 70:
        audio.PlaySound(kSoundBlast);
        // The blast starts at the bubble's centre on the rotated board, and the bubble's type goes
        // along with it.
        m_boardManager->OnBlastCentre(m_boardGeometry->GridToWorld(_bubble->m_cell, true), _bubble->GetType(),
                                      kCellTrailEffect);
        break;
    case 5:
        audio.PlaySound(kSoundKind5);
        break;
    case 11:
    case 34:
        SetScreenDarken(true, kDarkenHoldMs);
        break;
    case 13: PlayOrchelFragments(_bubble); break;
    case 14:
        EndPlayOnFatalBubble();
        break;
    case 44:
        audio.PlaySound(kSoundKind44);
        break;
    case 46:
        GrantBonusShots(_bubble->m_cell, _data);
        break;
    case 47:
        TakeShotsAway(_bubble->m_cell);
        break;
    case 55:
        StartShake();
        break;
    default:
        break;
    }
}

// Both halves and the sparks between them start from the same point, the bubble's centre.
void Game::PlayOrchelFragments(const ActorPackBubble* _bubble)
{
    if (m_particles == nullptr)
        return;
    const Vec2 centre = m_boardGeometry->GridToWorld(_bubble->m_cell, true);
    m_particles->AddOrchelFragment(OrchelFragment::kUpper, centre);
    m_particles->AddOrchelFragment(OrchelFragment::kLower, centre);
    m_particles->AddFirework(nullptr, centre, BubbleArt::GetShotParticleTexture(_bubble->GetType()),
                             kFragmentBurstCount, kFragmentBurstLifeMs, kFragmentBurstDelayMs, kFragmentBurstSize,
                             1.0f);
}

void Game::EndPlayOnFatalBubble()
{
    SetLauncherViewMode(kViewNormal, kViewFadeMs);
    if (m_aiPlayer != nullptr)
        m_aiPlayer->m_stopped = true;
    // Set before ChangeState, so code that runs during the change already sees the level as
    // ending; the loss reason and the shot lock follow after it.
    m_levelEnding = true;
    ChangeState(kStateCheckEnded);
    m_lossReason = kLossFatalBubble;
    m_boardManager->SetIntroMode(false);
    m_shotsDisabled = true;
}

// Adds three shots. The old count is kept in shots throughout, because the later decisions depend
// on how many were left before the bonus.
void Game::GrantBonusShots(Cell _cell, int32_t _data)
{
    const int32_t shots = GetShotsLeft();
    // In flight, the tokens hold the shown count at its old value until each lands.
    if (m_collectionAnimations != nullptr)
        m_collectionAnimations->LaunchBonusBatch(kShotsPerBonusBubble, int32_t(_cell.Pack()),
                                                 CollectionAnimationManager::kBonusKind);
    const int32_t queueSize = GameHelper::GetSwapQueueSize();
    // With a queue of 3, this applies at 0 or 1 shots left; with more, the queue has no places to
    // renew.
    if (shots < queueSize - 1) {
        // Fresh bubbles for the empty places the coming shots will need.
        const std::vector<BubbleType> entries = m_boardManager->GetQueueEntries();
        int32_t filled = 0;
        // Walks a copy of the queue, so the entries set along the way do not affect the search. It
        // stops after three places, one for each new shot.
        for (size_t i = 0; i < entries.size() && filled < kShotsPerBonusBubble; ++i) {
            if (entries[i] == BubbleBase::kEmptyType) {
                m_boardManager->SetEntry(BubbleBase::kEmptyType, int32_t(i), true);
                ++filled;
            }
        }
    }
    SetShotsLeft(shots + kShotsPerBonusBubble, false);
    // Only a launcher that had run dry is reloaded, and a _data of 1 leaves even that one alone.
    if (shots == 0 && _data != 1) {
        OnShotQueueChanged();
        PrepareNextShot();
    }
    // Reaches one shot further than the check above: with a queue of 3 and 2 shots left, no place
    // is renewed but the character still gets the new list.
    if (shots <= queueSize - 1 && m_characterManager != nullptr) {
        std::vector<BubbleType> coming;
        m_boardManager->CopyOtherEntries(coming);
        m_characterManager->SetQueueList(coming);
    }
    AudioManager::GetInstance().PlaySound(kSoundMoreShots);
}

// Takes up to three shots and never goes below zero. From 5 shots, three tokens fly and 2 remain;
// from 2 shots, two tokens fly and none remain.
void Game::TakeShotsAway(Cell _cell)
{
    const int32_t shots = GetShotsLeft();
    const int32_t taken = std::min(shots, kShotsPerBonusBubble);
    if (taken > 0 && m_collectionAnimations != nullptr)
        m_collectionAnimations->LaunchBonusBatch(taken, int32_t(_cell.Pack()), CollectionAnimationManager::kPenaltyKind);
    SetShotsLeft(shots > kShotsPerBonusBubble - 1 ? shots - kShotsPerBonusBubble : 0, false);
    // With nothing to take, the launcher stays as it is and no sound plays.
    if (shots == 0)
        return;
    // Runs after the count has dropped, so it sees the new number and can put the launcher view
    // back to normal at zero.
    OnShotQueueChanged();
    AudioManager::GetInstance().PlaySound(kSoundFewerShots);
}

void Game::OnBubbleSet(ActorPackBubble* _bubble)
{
    const int32_t kind = _bubble->GetType().kind;
    if (kind == 12 || kind == 45)
        UpdateEmptyTopCellsDisplay();
    else if (kind == 37)
        AudioManager::GetInstance().PlaySound(kSoundKind37);
}

// Page 0 is the fallback outside endless mode and whenever the index is past the loaded pages:
// with 4 pages, index 3 is used but 4 gives 0.
int32_t Game::GetNextForecastPage()
{
    if (m_levelMode != kModeEndless || m_infiniteLevelManager == nullptr)
        return 0;
    // A segment that did not load leaves fewer pages than the run's list names.
    const int32_t page = m_infiniteLevelManager->NextSegmentIndex();
    return m_boardManager != nullptr && page < m_boardManager->GetModel().GetForecaster().GetPageCount() ? page : 0;
}

// Sends a marker from a cleared top cell toward the objective. Cells below row 0 are ignored, and
// so is row 0 itself while forecast rows remain, since more of the board is still to come.
void Game::OnTopRowCellCleared(Cell _cell, uint32_t _delay)
{
    // Only the top-row objectives (plain and boss) count cleared top cells.
    const int32_t objective = GetObjectiveType();
    if ((objective != 0 && objective != 3) || _cell.y != 0 || m_boardManager == nullptr
        || m_boardManager->HasForecastRows())
        return;
    // Once the top is cleared and shown so, further cells fly nowhere.
    if (IsObjectiveComplete() && m_hud != nullptr && m_hud->GetObjectiveValue() >= m_hud->GetObjectiveTarget())
        return;
    if (m_collectionAnimations != nullptr)
        m_collectionAnimations->LaunchTopRowMarker(ProvideCellPosition(_cell), _delay);
    // Comes after the early returns, so the boss is hurt only by cells that still count.
    if (IsBossObjective() && m_aiPlayer != nullptr)
        m_aiPlayer->PlayHurtAnimation();
}

// Fills the queue before advancing it, so the advance works on a full set of entries.
void Game::RefillLauncher()
{
    m_boardManager->FillQueue(false);
    m_boardManager->AdvanceQueue(GetShotsLeft(), false);
}

// Only the impulse is used; the two points and the other values have no effect on the spin.
void Game::SpinBoard(const Vec2&, const Vec2&, float _impulse, float, float, float)
{
    GetPhysicsWorld()->SpinBoard(_impulse);
}

float Game::GetBoardAngle()
{
    // A board that does not rotate reports 0 without asking the physics world.
    return IsRotatingBoard() ? GetPhysicsWorld()->GetBoardAngle() : 0.0f;
}

} // namespace Kelvane::Fizzgrove
