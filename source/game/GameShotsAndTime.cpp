#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/SimpleEventProperties.h"
#include "source/audio/AudioManager.h"
#include "source/game/Game.h"
#include "source/game/GameTimer.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/base/MaskedValue.h"
#include "source/game/base/Score.h"
#include "source/game/hud/ArcadeTextView.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/GameInfoView.h"
#include "source/game/hud/GameTopHudSection.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/ScoreMeter.h"
#include "source/game/hud/ShotsLeftCounter.h"
#include "source/game/hud/TimerCountDownView.h"
#include "source/infinite_level/InfiniteLevelManager.h"

#include <algorithm>

// Shots left, the level clock and continues.

namespace Kelvane::Fizzgrove {

namespace {

// Levels that grant endless shots or time always report this many.
constexpr int32_t kInfiniteShotsOrTime = 16;
// The level clock holds whole seconds x 1000 + this, so the shown seconds
// reach 0 only once less than a second is left.
constexpr uint32_t kClockSlackMs = 999;

constexpr uint32_t kLauncherHideMs = 100;
// Seconds one bonus or penalty flight carries on a timed level.
constexpr int32_t kSecondsPerFlight = 5;

// Launcher lock bits.
constexpr uint32_t kLockClockInfo = 8;
constexpr uint32_t kLockBonusBubbles = 8192;
// The "Bonus_Bubbles_Mini" bubbles flying in to the swap point.
constexpr uint32_t kBonusBubblesArt = 0xB0B5B0B1;
constexpr int32_t kBonusBubblesKind = 36;

// Game info ids.
constexpr int32_t kInfoClockBubble = 29;
constexpr int32_t kInfoBirdPower = 27;
constexpr int32_t kInfoEmptyLauncher = 4;
// The launcher view's bubble when that information ends.
constexpr int32_t kEmptyLauncherKind = 9;

// Statistic ids.
constexpr uint32_t kStatShotsAdded = 16;
constexpr uint32_t kStatClockBubbles = 43;
constexpr uint32_t kStatClockBubbleSeen = 46;
constexpr uint32_t kStatSecondsAdded = 58;

// Sounds.
constexpr int32_t kSoundClockBubble = 175;
constexpr int32_t kSoundTimeWarning = 217;
constexpr int32_t kSoundLastSeconds = 218;

// The falling-bubble flag of a clock bubble.
constexpr uint64_t kClockBubbleFlag = 0x1000;
// An endless run's progress toasts play over the middle of the board.
const Engine::Vec2 kEndlessToastPosition(320.0f, 480.0f);

int32_t ContinueTrack(int32_t _objective, bool _endless)
{
    switch (_objective) {
    case 1:
        return 0;
    case 2:
        return _endless ? 11 : 8;
    case 3:
        return 10;
    case 4:
        return 2;
    case 5:
        return 7;
    default:
        return 9;
    }
}

} // namespace

int32_t Game::GetShotsLeft()
{
    if (m_levelDetails.hasInfiniteShotsOrTime)
        return kInfiniteShotsOrTime;
    if (m_levelMode == kModeTimed)
        return m_levelTimer != nullptr ? int32_t(m_levelTimer->GetTime() / 1000) : 0;
    return int32_t(MaskValue(m_shotsLeftMasked));
}

int32_t Game::GetShotsForDisplay()
{
    if (m_levelDetails.hasInfiniteShotsOrTime)
        return kInfiniteShotsOrTime;
    return m_levelMode == kModeTimed ? 0 : GetShotsLeft();
}

int32_t Game::GetTimeForDisplay()
{
    if (m_levelDetails.hasInfiniteShotsOrTime)
        return kInfiniteShotsOrTime;
    return m_levelTimer != nullptr ? int32_t(m_levelTimer->GetTime() / 1000) : 0;
}

int32_t Game::GetTimeLeftForHud()
{
    if (m_levelMode != kModeTimed)
        return 0;
    if (m_levelDetails.hasInfiniteShotsOrTime)
        return kInfiniteShotsOrTime;
    // Seconds still flying show once they land: +5 per penalty, -5 per bonus in flight.
    return std::max(GetTimeForDisplay() + kSecondsPerFlight * PendingFlightBalance(), 0);
}

void Game::ShowTimeLeft()
{
    if (m_levelMode == kModeTimed && m_hud != nullptr)
        m_hud->SetTimeLeft(GetTimeLeftForHud());
}

int32_t Game::GetTotalShotsAvailable()
{
    int32_t total = GetShotsLeft();
    if (IsTimedObjective())
        return total;
    if (IsAngerMeterCharged())
        ++total;
    if (m_boardManager != nullptr) {
        for (const BubbleType& entry : m_boardManager->GetQueueEntries())
            if (BubbleBase::IsBoostShotKind(entry))
                ++total;
    }
    return total;
}

void Game::SetShotsLeft(int32_t _shots, bool _fromBoost)
{
    // A plain shot fired with none left while boosts wait would store -1 and
    // the out-of-shots test would never see 0.
    m_shotsLeftMasked = MaskValue(uint32_t(std::max(_shots, 0)));
    if (m_levelMode != kModeTimed) {
        if (_fromBoost && !m_bonusBubblesLock && m_cannon != nullptr && IsBonusBubblesMiniRunning())
            m_cannon->AddLock(kLockBonusBubbles);
        // Shots still flying show once they land.
        if (m_hud != nullptr)
            m_hud->SetShotsLeft(GetShotsForDisplay() + PendingFlightBalance(), _fromBoost);
    }
    // Out of shots, the counter goes until shots come back.
    if (GetShotsLeft() == 0 && m_hud != nullptr)
        m_hud->SetShotsCounterVisible(false);
}

int32_t Game::PendingFlightBalance() const
{
    return m_collectionAnimations != nullptr ? m_collectionAnimations->GetPenaltyCount() - m_collectionAnimations->GetBonusCount()
                                        : 0;
}

void Game::AddShots(int32_t _shots, bool _fromBoost)
{
    m_shotsLeftMasked = MaskValue(uint32_t(std::max(_shots + GetShotsLeft(), 0)));
    SetShotsLeft(GetShotsLeft(), _fromBoost);
    // The bird holds preview places for the added shots.
    if (m_characterManager != nullptr)
        m_characterManager->ReserveQueue(_shots);

    if (m_boardManager != nullptr) {
        const BubbleType loaded = m_boardManager->GetCurrentEntry();
        const std::vector<BubbleType>& entries = m_boardManager->GetQueueEntries();
        int32_t toFill = _shots;
        for (size_t i = 0; i < entries.size() && toFill > 0; ++i) {
            if (entries[i] == loaded)
                continue;
            if (entries[i] == BubbleBase::kEmptyType) {
                m_boardManager->SetEntry(BubbleBase::kEmptyType, int32_t(i), true);
                --toFill;
            }
        }
    }
    m_lossReason = 0;
    if (IsAngerMeterCharged())
        ActivateBirdPower(true);
    m_stats.AddToStat(kStatShotsAdded, _shots);
}

void Game::AddTime(int32_t _seconds)
{
    m_stats.AddToStat(kStatSecondsAdded, _seconds);
    if (m_levelTimer == nullptr)
        return;
    const uint32_t ms = m_levelTimer->GetTime();
    if (GetShotsLeft() == 0) {
        if (m_boardManager != nullptr)
            m_boardManager->FillQueue(false);
        m_boardIdle = true;
    }
    const int64_t seconds = std::max<int64_t>(int64_t(_seconds) + ms / 1000, 0);
    m_levelTimer->SetTime(uint32_t(seconds * 1000 + kClockSlackMs));
    ShowTimeLeft();
    // The banners may warn again about the added time.
    if (m_timerCountDown != nullptr)
        m_timerCountDown->Reset();

    m_waitingForBird = true;
    m_lossReason = 0;
    m_shotsLeftMasked = MaskValue(10);
    if (IsAngerMeterCharged() && !InsertBirdPowerBubble())
        ActivateBirdPower(false);
    // Armed, held until the bird is ready.
    m_levelTimer->Pause();
}

bool Game::InsertBirdPowerBubble()
{
    if (m_boardManager == nullptr)
        return false;
    const BubbleType power = BirdPowerBubble();
    const std::vector<BubbleType>& entries = m_boardManager->GetQueueEntries();
    if (power.kind == 0 || entries.size() < 2 || m_boardManager->ContainsShotType(power, false))
        return false;
    // The power waits behind the loaded bubble, so the refilled launcher keeps its shot.
    const int32_t next = (m_boardManager->GetShotQueue().GetCurrentIndex() + 1) % int32_t(entries.size());
    m_boardManager->SetEntry(power, next, false);
    if (m_characterManager != nullptr) {
        std::vector<BubbleType> coming;
        m_boardManager->CopyOtherEntries(coming);
        m_characterManager->SetQueueList(coming);
    }
    return true;
}

bool Game::ContinueWithShots(int32_t _shots, int32_t _powerUpId, bool _fromBoost)
{
    AudioManager::GetInstance().PlayMusic(ContinueTrack(GetObjectiveType(), m_levelMode == kModeEndless));
    CountPowerUpUse(_powerUpId);
    AddShots(_shots, _fromBoost);
    // The counter went with the last shot; nothing else brings it back for a continue.
    if (m_hud != nullptr)
        m_hud->SetShotsCounterVisible(true);
    m_levelEnding = false;
    return true;
}

bool Game::ContinueWithTime(int32_t _seconds, int32_t _powerUpId)
{
    AudioManager::GetInstance().PlayMusic(ContinueTrack(GetObjectiveType(), m_levelMode == kModeEndless));
    CountPowerUpUse(_powerUpId);
    m_levelEnding = false;
    AddTime(_seconds);
    return true;
}

void Game::OnContinueDeclined() {}

void Game::CountPowerUpUse(int32_t _powerUpId)
{
    const auto id = GameProgressHelper::ePowerUpId(_powerUpId);
    auto* node = m_powerUpsUsed.FindNode(id);
    if (node != nullptr && node->m_Key == id)
        ++node->m_Value;
    else
        m_powerUpsUsed.Insert(id, 1);
}

bool Game::CompleteWithMinimumScore()
{
    if (m_score != nullptr)
        m_score->Add(m_score->GetBronze() - m_score->GetScore(), 1);
    SetShotsLeft(0, false);
    return true;
}

void Game::CheckOutOfShots()
{
    if (GetTotalShotsAvailable() > 0)
        return;
    if (m_boardManager != nullptr && m_boardManager->CountPendingPackEvents() != 0)
        return;
    if (m_levelMode != kModeTimed) {
        SetShotsLeft(0, false);
    } else if (IsAngerMeterCharged()) {
        // The bird's power bubble still has a shot in it.
        if (m_cannon != nullptr && !(m_cannon->GetLoadedBubble() == BirdPowerBubble()))
            OnSwapTouched(true);
        return;
    }
    if (m_cannonView != nullptr)
        m_cannonView->ShowLoadedBubble(false, false, 0, 0);
    EndPlayForCheck();
}

void Game::EndPlayForCheck()
{
    if (m_cannonView != nullptr)
        m_cannonView->ShowLoadedBubble(false, true, kLauncherHideMs, 0);
    m_levelEnding = true;
    ChangeState(kStateCheckEnded);
}

void Game::MarkWonAndCheck()
{
    SetWon(true);
    EndPlayForCheck();
}

void Game::OnTimerSecondsChanged(int32_t _seconds)
{
    int32_t sound = 0;
    int32_t warning = 0;
    switch (_seconds) {
    case 60:
        sound = kSoundTimeWarning;
        warning = 1;
        break;
    case 30:
        sound = kSoundTimeWarning;
        warning = 2;
        break;
    case 10:
        sound = kSoundLastSeconds;
        warning = 3;
        break;
    default:
        return;
    }
    if (m_timerCountDown != nullptr)
        m_timerCountDown->OnTimeLeft(warning);
    AudioManager::GetInstance().PlaySound(sound);
}

void Game::OnClockBubblePopped(const BubbleType& _type, IActor*)
{
    if ((_type.flags & kClockBubbleFlag) == 0)
        return;
    m_stats.SetStat(kStatClockBubbleSeen, 1);
    m_stats.AddToStat(kStatClockBubbles, 1);
    // The information's end gives the launcher and the clock back.
    if (m_gameInfoView != nullptr)
        m_gameInfoView->Play(kInfoClockBubble);
    AudioManager::GetInstance().PlaySound(kSoundClockBubble);
    if (m_cannon != nullptr)
        m_cannon->AddLock(kLockClockInfo);
    if (IsTimedObjective() && m_levelTimer != nullptr)
        m_levelTimer->Stop();
}

void Game::OnInfoViewEvent(int32_t _event)
{
    switch (_event) {
    case kInfoClockBubble:
        if (m_cannon != nullptr)
            m_cannon->RemoveLock(kLockClockInfo);
        if (IsTimedObjective() && m_levelTimer != nullptr)
            m_levelTimer->Start();
        break;
    case kInfoBirdPower:
        EndBirdPowerHerald();
        break;
    case kInfoEmptyLauncher:
        if (m_cannonView != nullptr)
            m_cannonView->SetLoadedShot(BubbleType{kEmptyLauncherKind, 0, 0});
        break;
    default:
        break;
    }
}

ScoreMeterView* Game::GetScoreMeterView() const
{
    const GameTopHudSection* top = m_hud != nullptr ? m_hud->GetTopSection() : nullptr;
    ScoreMeterController* meter = top != nullptr ? top->GetScoreMeter() : nullptr;
    return meter != nullptr ? &meter->GetView() : nullptr;
}

void Game::ShowEndlessProgressToast()
{
    if (m_infiniteLevelManager == nullptr || m_hud == nullptr || m_arcadeText == nullptr)
        return;
    const int32_t pigs = std::max(m_hud->GetObjectiveValue(), 0);
    const int32_t tier = m_infiniteLevelManager->TakeProgressToast(uint32_t(pigs));
    if (tier >= 0)
        m_arcadeText->ShowEndlessRewardBanner(tier, kEndlessToastPosition);
}

void Game::OnPowerUpDelivered(int32_t _kind, int32_t _value)
{
    switch (_kind) {
    case 1:
    case 2:
    case 3:
    case 4: AdvanceObjectiveCounter(_kind); break;
    case 10:
        AdvanceObjectiveCounter(_kind);
        ShowEndlessProgressToast();
        break;
    case 5:
        if (ScoreMeterView* meter = GetScoreMeterView())
            meter->ShowNextReachedStar();
        break;
    case 6:
    case 7:
    case 8:
    case 9:
        DeliverBoost(_kind, _value != 0);
        break;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
        if (ScoreMeterView* meter = GetScoreMeterView())
            meter->ShowReachedFeather();
        break;
    case kBonusBubblesKind:
        if (const auto* bonus = GetCurrentEventAs<EventBonusBubblesProperties>("Bonus_Bubbles_Mini"))
            AddShots(bonus->GetBonusBubbles(), true);
        m_levelEnding = false;
        break;
    case 25:
        if (m_levelMode == kModeTimed) {
            // A bonus landing after play ended must not run the clock on: the won
            // state fires the clock's whole seconds as the remaining shots.
            if (m_levelTimer != nullptr && GetCurrentStateId() == kStatePlaying)
                m_levelTimer->Start();
            ShowTimeLeft();
        } else {
            SetShotsLeft(GetShotsLeft(), false);
            if (m_hud != nullptr)
                m_hud->SetShotsCounterVisible(true);
        }
        break;
    default:
        break;
    }
}

void Game::OnLevelTimerExpired(uint32_t)
{
    m_shotsLeftMasked = MaskValue(0);
}

void Game::OnPowerUpEventSimple(int32_t _event)
{
    if (_event != 26)
        return;
    SetShotsLeft(GetShotsLeft(), false);
    ShowTimeLeft();
}

void Game::OnBottomSectionEvent(int32_t /*_shown*/)
{
    if (!IsBonusBubblesMiniRunning())
        return;
    // Armed, the count-up of a shown counter brings the event's bubbles in; the next one,
    // which their shots start, frees the launcher and arms the flight again.
    const ShotsLeftCounter* counter = m_hud != nullptr ? m_hud->GetShotsCounter() : nullptr;
    if (m_bonusBubblesLock && counter != nullptr && counter->IsVisible()) {
        if (m_collectionAnimations != nullptr)
            m_collectionAnimations->LaunchToSwapPoint(0, kBonusBubblesArt);
        m_bonusBubblesLock = false;
        return;
    }
    if (m_cannon != nullptr)
        m_cannon->RemoveLock(kLockBonusBubbles);
    m_bonusBubblesLock = true;
}

uint32_t Game::GetPowerUpUses(int32_t _powerUpId) const
{
    unsigned int uses = 0;
    m_powerUpsUsed.TryGetValue(GameProgressHelper::ePowerUpId(_powerUpId), uses);
    return uses;
}

bool Game::IsBonusBubblesMiniRunning()
{
    const EventService* events = EventService::Find();
    return events != nullptr && events->IsEventRunning("Bonus_Bubbles_Mini");
}

} // namespace Kelvane::Fizzgrove
