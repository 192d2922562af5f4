/*
 * Carries a shot from the launcher to the board and keeps the locks, queue, shot count and bird
 * power in step with it. A press enters at OnCannonFired, which locks the launcher and sends each
 * bubble through LaunchShot; OnBubbleArrived later releases that lock once the next bubble is in.
 * ActivateBirdPower loads the power under a separate lock, which EndBirdPowerHerald takes off.
 * Shots left after a win take their own path and fly as falling bubbles. Components may not be
 * built yet, hence the null tests.
 */
#include "engine/Core/Log.h"
#include "engine/Core/Math.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/AIPlayer.h"
#include "source/game/BirdDailyStats.h"
#include "source/game/Characters/Furywing.h"
#include "source/game/FireRemainingShots.h"
#include "source/game/Game.h"
#include "source/game/GameTimer.h"
#include "source/game/InteractiveTutorialManager.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/actors/ActorShot.h"
#include "source/game/actors/EntityManager.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/actors/FallingBubbleSpawner.h"
#include "source/game/actors/ShotFactory.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/base/BubbleArt.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/base/Score.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/GameInfoView.h"
#include "source/game/hud/LevelHud.h"
#include "source/map/model/WorldDataModel.h"
#include "source/tutorials/Tutorials.h"

#include <algorithm>

// Launching shots, bird power and the launcher, launcher-view and character callbacks.

namespace Kelvane::Fizzgrove {

namespace {


// Launcher lock bits.
constexpr uint32_t kLockBirdPower = 512;

// Statistic ids.
constexpr uint32_t kStatPlainShots = 18;
constexpr uint32_t kStatPowerShotsB = 20;
constexpr uint32_t kStatFireballs = 21;
constexpr uint32_t kStatPowerShotsC = 23;
constexpr uint32_t kStatBirdPowersActivated = 51;
constexpr uint32_t kStatLauncherFirings = 61;

// Profile statistic of bird powers used.
constexpr int32_t kProfileStatBirdPowers = 16;

// Sounds.
constexpr int32_t kSoundRemainingShot = 317;

// The power bubble's launcher view shows again after the presentation starts.
constexpr uint32_t kPowerViewShowMs = 50;
constexpr uint32_t kPowerViewDelayMs = 1500;
// The power bubble drops into the launcher from above.
constexpr uint32_t kPowerMoveMs = 1000;
const Engine::Vec2 kPowerMoveFrom(0.0f, -250.0f);

// The three bursts over the board as the bird's power is loaded.
struct PowerBurst {
    Engine::Vec2 position;
    int32_t delayMs;
    float scale;
};
// The delays lie 450 ms apart, the same span as kPowerBurstMs, and the bursts shrink from scale
// 2.0 to 1.0.
const PowerBurst kPowerBursts[] = {{{200.0f, 400.0f}, 100, 2.0f}, {{500.0f, 500.0f}, 550, 1.5f}, {{400.0f, 350.0f}, 1000, 1.0f}};
constexpr int32_t kPowerBurstSparks = 12;
constexpr int32_t kPowerBurstMs = 450;
constexpr float kPowerBurstSpeed = 12.5f;

// Remaining shots after a win fly at this speed.
constexpr float kRemainingShotSpeed = 40.0f;

} // namespace

// The result is also compared with queue entries and with the fired shot to recognise the bird's
// power, so it must stay equal to the bubble that ActivateBirdPower loaded.
Game::BubbleType Game::BirdPowerBubble() const
{
    // The meter's power kind, every other field 0 and the flag byte set. The
    // meter names no kind until it is built.
    BubbleType bubble;
    bubble.kind = m_angerMeter != nullptr ? m_angerMeter->GetPowerKind() : 0;
    bubble.marker = 1;
    return bubble;
}

// Swaps the loaded bubble for the bird's power and starts its presentation. Nothing happens while
// the level is ending or won, while a boss opponent is busy, or when the board manager already
// holds the power, so a second call cannot load it twice. _fromCharge matters only for the
// last-shot step on the queue.
void Game::ActivateBirdPower(bool _fromCharge)
{
    if (m_levelEnding || IsObjectiveComplete() || m_boardManager == nullptr || m_cannon == nullptr)
        return;
    if (IsBossObjective() && m_aiPlayer != nullptr && m_aiPlayer->IsBusy())
        return;
    const BubbleType power = BirdPowerBubble();
    if (m_boardManager->ContainsShotType(power, false))
        return;

    // From here the launcher stays locked, and a timed level's clock stopped, until
    // EndBirdPowerHerald undoes both.
    m_cannon->AddLock(kLockBirdPower);
    if (m_levelMode == kModeTimed && m_levelTimer != nullptr)
        m_levelTimer->Stop();

    // Colours that left the board are drawn again while shots remain.
    const BubbleType loaded = m_boardManager->GetCurrentEntry();
    const std::vector<BubbleType>& entries = m_boardManager->GetQueueEntries();
    const int32_t size = int32_t(entries.size());
    // The slot after the current one, wrapping at the end: with 3 entries and current index 2 it
    // is (2 + 1) % 3 = 0. An empty queue gives 0 without dividing by zero.
    const int32_t next = size > 0 ? (m_boardManager->GetShotQueue().GetCurrentIndex() + 1) % size : 0;
    bool queueChanged = false;
    for (int32_t i = 0; i < size; ++i) {
        // The test is by value, so every entry equal to the loaded bubble is passed over, not just
        // the current slot. Kinds other than 1 are left alone, which keeps waiting boosts.
        if (entries[size_t(i)] == loaded || entries[size_t(i)].kind != 1)
            continue;
        if (!m_boardManager->IsQueueEntryUsable(entries[size_t(i)], false) && GetTotalShotsAvailable() > 0) {
            m_boardManager->SetEntry(BubbleBase::kEmptyType, i, true);
            queueChanged = true;
        }
    }
    // On the last shot the bubble the power displaces waits as the next one.
    if (_fromCharge && m_levelMode != kModeTimed && GetShotsForDisplay() == 1 && size > 1) {
        // loaded is a copy taken before SetCurrentEntry overwrites the slot below, so it still
        // names the displaced bubble.
        m_boardManager->SetEntry(loaded, next, false);
        queueChanged = true;
    }
    // The queue, the launcher, the character and the launcher view are each told separately which
    // bubble is loaded. They must change together, or what is shown and what is fired would
    // differ.
    m_boardManager->SetCurrentEntry(power);
    m_cannon->SetLoadedBubble(power);
    if (m_characterManager != nullptr)
        m_characterManager->ChangeLoadedBubble(power);
    if (m_cannonView != nullptr) {
        m_cannonView->SetLoadedShot(power);
        // Hidden at once, then shown with the same 1500 ms delay as the move below, so the bubble
        // appears as its drop begins.
        m_cannonView->ShowLoadedBubble(false, false, 0, 0);
        m_cannonView->ShowLoadedBubble(true, true, kPowerViewShowMs, kPowerViewDelayMs);
        m_cannonView->MoveLoadedBubble(kPowerMoveMs, kPowerViewDelayMs, kPowerMoveFrom, Engine::Vec2(0.0f, 0.0f));
    }

    // A two-shot power keeps its bubble loaded for the second shot (LaunchShot), so the second
    // shot needs no second presentation.
    m_birdShotsPerPower = IsFurywingUnlocked() ? 2 : 1;
    // The coming bubbles are copied only after the power and the redrawn entries are in place, so
    // the characters get the queue as it now stands.
    if (queueChanged && m_characterManager != nullptr) {
        std::vector<BubbleType> coming;
        m_boardManager->CopyOtherEntries(coming);
        m_characterManager->SetQueueList(coming);
    }
    if (m_particles != nullptr) {
        const uint32_t sparks = BubbleArt::GetShotParticleTexture(power);
        for (const PowerBurst& burst : kPowerBursts)
            m_particles->AddFirework(m_foregroundNode, burst.position, sparks, kPowerBurstSparks, kPowerBurstMs,
                                     burst.delayMs, kPowerBurstSpeed, burst.scale);
    }
    AudioManager::GetInstance().PlaySound(190);
    SetScreenDarken(true, 0.0f);
    m_birdPowerHeraldShowing = true;
    m_stats.AddToStat(kStatBirdPowersActivated, 1);
    const int32_t bird = m_characterManager != nullptr ? m_characterManager->GetCharacterNumber() : 0;
    Player().UnlockAchievement("015");
    // Counted once for each charge: the flag stays set until LaunchShot fires the power's last
    // shot. A two-shot power adds 2 here in one go, so its second shot adds nothing.
    if (!m_birdPowerCounted) {
        TQNPlayer& player = Player();
        player.IncrementStat(kProfileStatBirdPowers, m_birdShotsPerPower);
        player.AddPopsActivated(bird, uint32_t(m_birdShotsPerPower));
        player.AddDailyStat(DailyChallengesSaveData::kDaily_PowerPopsActivated, m_birdShotsPerPower);
        // Besides the general challenge, a bird can have one for its own power; 0 means it has
        // none.
        if (const int32_t own = GetBirdDailyStats(bird).powerPops; own != 0)
            player.AddDailyStat(DailyChallengesSaveData::eChallenge(own), m_birdShotsPerPower);
        m_birdPowerCounted = true;
    }
    // Last: without its art the herald reports its end at once, which releases the launcher.
    if (m_gameInfoView != nullptr)
        m_gameInfoView->ShowRewardHerald(power, GetObjectiveType(), bird);
}

// Ends the presentation that ActivateBirdPower began: the launcher lock, the darkened screen and a
// timed level's stopped clock are all released here. The first time round, the power's tutorial is
// offered before the release, so the launcher is still locked when it opens.
void Game::EndBirdPowerHerald()
{
    if (!m_birdPowerTutorialSeen && !m_levelEnding) {
        CloseSettingsPanel();
        // The tutorials are listed by the power, not by the bird that has it.
        const int32_t tutorial = GetPowerTutorialForBird(BirdPowerBubble().kind);
        if (tutorial != 0 && ShowTutorial(tutorial) && m_player != nullptr)
            m_player->MarkOneTimeTutorialSeen(tutorial);
        // Set even if no tutorial was found or shown, so later powers do not try again.
        m_birdPowerTutorialSeen = true;
        // LaunchShot looks for a paused clock at the player's next shot, clears the pause and
        // starts it.
        if (m_levelTimer != nullptr)
            m_levelTimer->Pause();
    }
    m_birdPowerHeraldShowing = false;
    if (m_cannon != nullptr)
        m_cannon->RemoveLock(kLockBirdPower);
    SetScreenDarken(false, 0.0f);
    if (m_levelMode == kModeTimed && m_levelTimer != nullptr)
        m_levelTimer->Start();
}

// Takes an unfired power back out of the queue. At 3 steps or fewer, an entry equal to the power
// becomes a plain bubble of colour 1 and the meter is emptied; at 4 or more, nothing changes.
void Game::RemoveBirdBubblesOnMiss()
{
    // The meter's step count is not kept before the meter is built.
    if (m_boardManager == nullptr || m_angerMeter == nullptr || m_angerMeter->GetSteps() > 3)
        return;
    const BubbleType power = BirdPowerBubble();
    const std::vector<BubbleType>& entries = m_boardManager->GetQueueEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == power) {
            m_boardManager->SetEntry(BubbleType{1, 1, 0}, int32_t(i), false);
            m_angerMeter->Empty();
        }
    }
}

// Puts a boost into the launcher in place of the current bubble. The displaced one is copied
// first, then kept in the next slot in two cases only: on the last shot of an untimed level, or
// when it was not a plain bubble and the game is in the started state. Otherwise it is dropped. A
// sound id of -1 loads silently.
void Game::LoadBoostBubble(const BubbleType& _bubble, int32_t _soundId)
{
    if (m_boardManager == nullptr || m_cannon == nullptr)
        return;
    const BubbleType displaced = m_boardManager->GetCurrentEntry();
    const std::vector<BubbleType>& entries = m_boardManager->GetQueueEntries();
    const int32_t size = int32_t(entries.size());
    const int32_t current = m_boardManager->GetShotQueue().GetCurrentIndex();
    // On the last shot the displaced bubble waits as the next one.
    if (m_levelMode != kModeTimed && GetTotalShotsAvailable() == 1 && size > 1)
        m_boardManager->SetEntry(displaced, (current + 1) % size, false);
    m_cannon->SetLoadedBubble(_bubble);
    m_boardManager->SetCurrentEntry(_bubble);
    if (m_characterManager != nullptr)
        m_characterManager->ChangeLoadedBubble(_bubble);
    if (m_cannonView != nullptr)
        m_cannonView->SetLoadedShot(_bubble);
    // Lets boosts loaded one after another all survive: if kind 41 is loaded and then kind 6, the
    // launcher holds 6 and 41 waits in the next slot. With a single slot there is nowhere to keep
    // it.
    if (displaced.kind != 1 && GetCurrentStateId() == kStateStarted && size > 1)
        m_boardManager->SetEntry(displaced, (current + 1) % size, false);
    if (_soundId != -1)
        AudioManager::GetInstance().PlaySound(_soundId);
}

// Ids 5 to 8 take the flight to the launcher, 11 fills the meter and activates the bird's power at
// once, and other ids do nothing. The remaining arguments are ignored.
void Game::ApplyBoost(int32_t _powerUpId, int32_t, int32_t, int32_t)
{
    switch (_powerUpId) {
    case 5:
    case 6:
    case 7:
    case 8:
        FlyBoostToLauncher(_powerUpId, nullptr);
        break;
    case 11:
        // The power is the meter's charge: filled, its shot empties it and the next power counts.
        if (m_angerMeter != nullptr)
            m_angerMeter->FillToMax();
        ActivateBirdPower(true);
        break;
    default:
        break;
    }
}

// Turns one press into one or more shots. An uncounted shot goes straight to LaunchShot as not the
// player's, with no lock and no cost. A counted one needs an unlocked launcher and either a shot
// available or, in timed mode, a charged meter.
void Game::OnCannonFired(ShotDescription& _shot)
{
    const bool charged = m_levelMode == kModeTimed && IsAngerMeterCharged();
    const int32_t available = GetTotalShotsAvailable();
    if (!_shot.counted) {
        LaunchShot(_shot, _shot.origin, _shot.direction, false, _shot.speed);
        return;
    }
    if (m_cannon == nullptr || !(charged || available > 0) || !m_cannon->IsUnlocked())
        return;

    // A boost shot is paid for (unless it was given) and its button marked used.
    if (GameBottomHudSection* bar = m_hud != nullptr ? m_hud->GetBottomSection() : nullptr)
        bar->OnBoostShotFired(_shot.bubble.kind, IsFreeBoost(_shot.bubble));

    // Locked before the launch and held until OnBubbleArrived, so a second press cannot fire while
    // the launcher is empty.
    m_cannon->AddLock(kLockShotInFlight);
    if (m_cannonView != nullptr)
        m_cannonView->ShowLoadedBubble(false, false, 0, 0);
    m_cannon->SetLoadedBubble(BubbleBase::kEmptyType);
    m_boardIdle = false;
    // Boosts are refused from here until OnQueueSettled sets this again, except on the last shot
    // (CanUseBoost).
    m_birdReady = false;

    LaunchShot(_shot, _shot.origin, _shot.direction, true, _shot.speed);
    // Held to the directions that exist: a count of 5 with 2 directions fires 2 extra bubbles, and
    // no index runs past the end.
    const size_t extra = std::min<size_t>(_shot.extraCount, _shot.extraDirections.size());
    for (size_t i = 0; i < extra; ++i)
        LaunchShot(_shot, _shot.origin, _shot.extraDirections[i], true, _shot.speed);

    // Outside the playing state the bubbles still fly, but no shot is used up and no firing is
    // counted.
    if (GetCurrentStateId() != kStatePlaying)
        return;
    // Only a plain bubble uses up a shot, and a press uses one however many bubbles it sends: 10
    // shots left and two extra directions leave 9. Boosts and powers leave the number as it is.
    if (_shot.bubble.kind == 1) {
        SetShotsLeft(GetShotsLeft() - 1, false);
        m_stats.AddToStat(kStatPlainShots, 1);
    }
    m_stats.AddToStat(kStatLauncherFirings, 1);
    // Once a level: a scripted run knows its first press reached the launcher.
    if (m_stats.GetStat(kStatLauncherFirings) == 1 && m_level != nullptr)
        Engine::LogInfo(("level " + std::to_string(m_level->GetNumber()) + ": first shot fired").c_str());
}

// Plays the sound and adds the shot's actor for any shot; the bookkeeping after that is for the
// player's shots alone. OnCannonFired calls it once per bubble, so the counters here rise per
// bubble, not per press.
void Game::LaunchShot(const ShotDescription& _shot, const Engine::Vec2& _position, const Engine::Vec2& _direction,
                      bool _playerShot, float _speed)
{
    if (m_shotsDisabled)
        return;
    AudioManager::GetInstance().PlaySound(Game::GetShootSound(_shot.bubble));
    if (m_shotFactory != nullptr && m_actors != nullptr) {
        ActorShot* shot = m_shotFactory->CreateShot(_shot.bubble, _position, _direction, _playerShot,
                                                    IsRotatingBoard(), GetPhysicsWorld(), _speed);
        if (shot != nullptr)
            m_actors->Add(shot);
    }
    m_msSinceLastShot = 0;
    if (!_playerShot)
        return;
    ++m_shotsSinceAITurn;

    // The life is taken at the first player shot, not on entering the level, and the flag keeps
    // later shots from taking another.
    if (!m_firstShotFired) {
        m_firstShotFired = true;
        if (m_player != nullptr && LevelTakesALife())
            m_player->GetLivesInventory().UseLives(1);
    }
    // The clock starts at the first shot.
    if (m_levelTimer != nullptr && m_levelTimer->IsPaused()) {
        m_levelTimer->ClearPause();
        m_levelTimer->Start();
        // The play timer has no pause test of its own; it resumes only together with the level
        // timer.
        if (m_playTimer != nullptr) {
            m_playTimer->ClearPause();
            m_playTimer->Start();
        }
    }
    m_lastShotBubble = _shot.bubble;

    // 0 means the shot was no boost, and dailyStat is read only when the switch has set both.
    // Kinds 6 and 7 share one pair, and so do 9 and 69.
    uint32_t powerStat = 0;
    DailyChallengesSaveData::eChallenge dailyStat{};
    switch (_shot.bubble.kind) {
    case 6:
    case 7:
        powerStat = kStatFireballs;
        dailyStat = DailyChallengesSaveData::kDaily_FireballsUsed;
        break;
    case 9:
    case 69:
        powerStat = kStatPowerShotsB;
        dailyStat = DailyChallengesSaveData::kDaily_RainbowsUsed;
        break;
    case 41:
        powerStat = kStatPowerShotsC;
        dailyStat = DailyChallengesSaveData::kDaily_CrushesUsed;
        break;
    default:
        break;
    }
    if (powerStat != 0) {
        m_stats.AddToStat(powerStat, 1);
        Player().AddDailyStat(dailyStat, 1);
        Player().AddDailyStat(DailyChallengesSaveData::kDaily_BoostsUsed, 1);
    }

    // The bird's power ends with its last shot; a two-shot power keeps its charge for the second.
    if (_shot.bubble == BirdPowerBubble()) {
        // With two shots per power, the first makes the count 1, which is below 2, so the function
        // returns with the queue entry, the meter and the counted flag untouched and the power
        // stays loaded. The second makes it 2: the count goes back to 0, the meter is emptied, and
        // the entry is cleared below.
        ++m_birdShotsFired;
        if (IsFurywingUnlocked() && m_birdShotsFired < m_birdShotsPerPower) {
            // Repeated here because the return skips the increment at the end; without it this
            // shot would be missing from the number in flight.
            ++m_shotsInFlight;
            return;
        }
        m_birdShotsFired = 0;
        if (m_angerMeter != nullptr)
            m_angerMeter->Empty();
        m_birdPowerCounted = false;
    }
    ++m_shotsInFlight;
    if (m_boardManager != nullptr)
        m_boardManager->ClearCurrentEntry();
}

// Sends a kind 6 bubble at the fixed speed, while FireRemainingShotWith sends a plain one with its
// own angle and speed. Both fall back to colour 1 without a board.
void Game::FireRemainingShot(float _angleDegrees)
{
    BubbleType bubble{6, m_boardManager != nullptr ? m_boardManager->GetRandomColour() : 1, 0};
    LaunchRemainingShot(bubble, _angleDegrees, kRemainingShotSpeed);
}

void Game::FireRemainingShotWith(RemainingShot& _shot)
{
    if (m_cannon == nullptr)
        return;
    LaunchRemainingShot(BubbleType{1, m_boardManager != nullptr ? m_boardManager->GetRandomColour() : 1, 0},
                        _shot.m_angle, _shot.m_speed);
    // Comes after the launch, which has already taken its direction from the aim.
    m_cannon->SetAimAngle(0.0f);
}

// Throws one leftover shot as a falling bubble rather than an ActorShot, so LaunchShot's
// statistics and in-flight count stay as they are. Setting the aim both turns the launcher and
// yields the direction. The shot is used up even if no bubble could be made, so repeated calls
// still run down to 0.
void Game::LaunchRemainingShot(const BubbleType& _bubble, float _angleDegrees, float _speed)
{
    const int32_t left = GetShotsLeft();
    if (left <= 0 || m_cannon == nullptr)
        return;
    m_cannon->SetDrivenExternally(true);
    const Engine::Vec2 direction = m_cannon->SetAimAngle(_angleDegrees * Engine::Math::kDegreesToRadians);
    if (m_fallingBubbleSpawner != nullptr && m_fallingBubbles != nullptr) {
        // Points grow with the run of matches: 0 gives 5, 3 gives 3 * 5 + 5 = 20. Without a score
        // object it is 5.
        const int32_t points = m_score != nullptr ? int32_t(m_score->m_consecutiveMatches) * 5 + 5 : 5;
        ActorFallingBubble* bubble = m_fallingBubbleSpawner->LaunchRemainingShot(
            m_frontNode, m_cannon->GetPosition(), _bubble, points, direction, _speed);
        if (bubble != nullptr)
            m_fallingBubbles->Add(bubble);
    }
    AudioManager::GetInstance().PlaySound(kSoundRemainingShot);
    SetShotsLeft(left - 1, false);
}

// Turns the launcher along a sweep without firing, by the share of the volley already reached.
void Game::AimRemainingShot(int32_t _total, int32_t _index, float _fromDegrees, float _toDegrees)
{
    if (GetShotsLeft() <= 0 || m_cannon == nullptr)
        return;
    // With no shots in the volley the fraction is full: the end angle, not a
    // division by zero.
    const float percent = _total > 0 ? std::min(float(_index) / float(_total) * 100.0f, 100.0f) : 100.0f;
    m_cannon->SetDrivenExternally(true);
    // Index 2 of 8 is 25 percent, so a sweep from -60 to 60 degrees stands at -30. An index past
    // the total stays at the end angle.
    m_cannon->SetAimAngle((_fromDegrees + (_toDegrees - _fromDegrees) * percent / 100.0f) * Engine::Math::kDegreesToRadians);
}

bool Game::IsCellOccupiedAt(const Engine::Vec2& _pixel)
{
    return m_boardManager != nullptr && m_boardManager->IsCellOccupiedAt(_pixel);
}

// Without geometry _cell keeps the value the caller gave it; CellCentre treats its pixel the same
// way.
void Game::CellAt(const Engine::Vec2& _pixel, Cell& _cell)
{
    if (m_boardGeometry != nullptr)
        _cell = m_boardGeometry->WorldToGrid(_pixel);
}

void Game::CellCentre(Cell _cell, Engine::Vec2& _pixel)
{
    if (m_boardGeometry != nullptr)
        _pixel = m_boardGeometry->GridToWorld(_cell, true);
}

// Goes from pixel to cell and back, which moves any point to the centre of the cell it lies in.
void Game::SnapToCell(const Engine::Vec2& _pixel, Engine::Vec2& _centre)
{
    Cell cell;
    CellAt(_pixel, cell);
    CellCentre(cell, _centre);
}

// Tries the six neighbour directions, numbered from 1, and stops at the first hit. A bubble that
// is in the model but no longer on the board does not count.
bool Game::HasAttachedNeighbour(Cell _cell)
{
    if (m_boardManager == nullptr)
        return false;
    for (int32_t direction = 1; direction <= 6; ++direction) {
        const ActorPackBubble* bubble = m_boardManager->GetModel().GetNeighbourBubble(_cell, direction);
        if (bubble != nullptr && bubble->IsOnBoard())
            return true;
    }
    return false;
}

Engine::Vec2 Game::GetBoardOrigin()
{
    return m_boardOrigin;
}

int32_t Game::GetTopRowIndicator()
{
    return m_boardManager != nullptr ? m_boardManager->GetModel().GetFirstLiveRow() : 0;
}

// With exactly one shot left, a boost is allowed without waiting for the queue to settle.
bool Game::CanUseBoost()
{
    return m_cannon != nullptr && m_cannon->IsUnlocked() && (m_birdReady || GetShotsLeft() == 1);
}

// The manager fills a list of its own bubble type, and each is then added to the caller's array,
// which is not cleared first.
bool Game::CollectFallingBubblesAt(Cell _cell, Engine::Array<IActor*>& _actors)
{
    if (m_fallingBubbles == nullptr)
        return false;
    std::vector<ActorFallingBubble*> found;
    const bool any = m_fallingBubbles->CollectAt(_cell, found);
    for (ActorFallingBubble* bubble : found)
        _actors.Add(bubble);
    return any;
}

bool Game::HasFallingBubbleAt(Cell _cell)
{
    return m_fallingBubbles != nullptr && m_fallingBubbles->HasBubbleAt(_cell);
}

bool Game::IsPullBackTutorialLevel() const
{
    return InteractiveTutorialManager::s_enabled && m_level != nullptr && m_level->GetMapId() == kMainMapId
           && m_level->GetNumber() == 1;
}

// Makes the launcher ready for the next shot. Only the shot, swap and reload locks come off; a
// bird-power lock stays, so the launcher can remain locked after this while the herald shows.
void Game::OnBubbleArrived()
{
    if (m_cannon != nullptr && !m_cannon->IsUnlocked())
        m_cannon->RemoveLock(kLockShotInFlight | kLockSwap | kLockReload);
    if (m_cannonView != nullptr) {
        if (m_boardManager != nullptr)
            m_cannonView->SetLoadedShot(m_boardManager->GetCurrentEntry());
        m_cannonView->ShowLoadedBubble(true, false, 0, 0);
    }
    // The launcher takes no shot before its first bubble is in: a driver that shoots as soon as it
    // may waits for this line, once a level object.
    if (!m_firstLevelTutorialChecked && m_level != nullptr)
        Engine::LogInfo(("level " + std::to_string(m_level->GetNumber()) + ": first bubble loaded").c_str());
    // The very first level teaches aiming over the live board, once per level object.
    if (!m_firstLevelTutorialChecked && m_tutorialManager != nullptr && IsPullBackTutorialLevel())
        m_tutorialManager->TryStart();
    // Set after both tests above have read it, and on every level, so the log line and the
    // tutorial attempt belong to the first arrival alone.
    m_firstLevelTutorialChecked = true;
    // Cleared on the first arrival that finds it set, so later bubbles do not start a timed
    // level's clocks again.
    if (m_waitingForBird) {
        m_waitingForBird = false;
        if (m_levelMode == kModeTimed) {
            if (m_levelTimer != nullptr)
                m_levelTimer->Start();
            if (m_playTimer != nullptr)
                m_playTimer->Start();
        }
    }
}

void Game::OnQueueSettled()
{
    // A queue that settles in another state leaves boosts waiting.
    if (GetCurrentStateId() == kStatePlaying)
        m_birdReady = true;
}

bool Game::IsPlayerAiming()
{
    return m_cannon != nullptr && m_cannon->IsTouching();
}

bool Game::IsAngerMeterFull()
{
    return IsAngerMeterCharged();
}

} // namespace Kelvane::Fizzgrove
