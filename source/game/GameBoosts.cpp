/*
 * Puts boosts into play during a level, either straight away or after an animation that carries
 * them to the launcher. FlyBoostToLauncher starts such a flight and locks the launcher and the
 * bottom bar; when it ends, its type and value are passed on. DeliverBoost turns a type into one
 * of the Use methods, which load a bubble or switch the long aim, and then releases locks. Whether
 * a bubble was given or taken from the stock travels in its marker, which the query methods read
 * back. Further methods restore bubbles that a boost replaced, fire the bird power and pick the
 * music.
 */
#include "source/game/Game.h"

#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/common/GameProgressHelper.h"
#include "source/game/GameTimer.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/actors/CollectionAnimationFlash.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/CollectionAnimationManager.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/LevelHud.h"

#include <algorithm>

// Boosts, bird power delivery and the HUD and anger-meter callbacks.

namespace Kelvane::Fizzgrove {

namespace {

using BubbleType = BubbleBase::BubbleType;
using Id = GameProgressHelper::ePowerUpId;

constexpr int32_t kKindFireball = 6;
constexpr int32_t kKindSuperFireball = 7;
constexpr int32_t kKindRainbow = 9;
constexpr int32_t kKindSuperRainbow = 69;
constexpr int32_t kKindCrusher = 41;
constexpr int32_t kSoundFireballLoaded = 134;
constexpr int32_t kSoundCrusher = 236;
constexpr int32_t kSoundRainbow = 128;
// The high byte of a descriptor's marker: a boost given, not taken from the stock.
constexpr uint16_t kFreeMarker = 0x100;
// Delivered boost types.
constexpr int32_t kDeliverRainbow = 6;
// These codes share their numbers with the methods LaunchPowerUp6 to LaunchPowerUp9 and must not
// be mixed up with the bubble kinds above: 7 here delivers a fireball, while kind 7 is the super
// fireball.
constexpr int32_t kDeliverFireball = 7;
constexpr int32_t kDeliverCrusher = 8;
constexpr int32_t kDeliverTalonarEye = 9;
constexpr uint32_t kLockBoostOnItsWay = 16;
constexpr uint32_t kStatTalonarEyeUses = 22;
constexpr uint32_t kStatBirdPowersFired = 48;

// Builds the descriptor from the kind and the marker alone, with the two fields between them left
// at 0.
BubbleType Boost(int32_t _kind, bool _free)
{
    return BubbleType{_kind, 0, 0, _free ? kFreeMarker : uint16_t(0)};
}

// The fireball is super only while the current event is a running "Super_Fireball".
bool IsSuperFireballEventCurrent()
{
    const EventService* events = EventService::Find();
    if (events == nullptr)
        return false;
    const Engine::SharedPtr<EventProperties> current = events->GetCurrentEvent();
    return current && current->GetEventType() == "Super_Fireball" && events->IsEventRunning("Super_Fireball");
}

bool IsEventRunning(const char* _type)
{
    // Without an event service no event counts as running, so callers fall back to the ordinary
    // boost.
    const EventService* events = EventService::Find();
    return events != nullptr && events->IsEventRunning(_type);
}

} // namespace

bool Game::IsBirdPowerQueued() const
{
    // Both pointers are tested before the search, so a level without an anger meter reports false
    // even when the board manager exists.
    return m_angerMeter != nullptr && m_boardManager != nullptr
           && m_boardManager->ContainsShotType(BirdPowerBubble(), false);
}

bool Game::IsFreeBoost(const BubbleType& _bubble)
{
    // Only the high byte decides: 0x0100 & 0xFF00 is nonzero and means given, while 0x00FF &
    // 0xFF00 is 0 and means taken from the stock.
    return (_bubble.marker & 0xFF00) != 0;
}

// The flag turns round on the way: _paid here is the opposite of the _free that the Use methods
// take.
void Game::DeliverBoost(int32_t _animationType, bool _paid)
{
    switch (_animationType) {
    case kDeliverRainbow: UseRainbow(!_paid); break;
    case kDeliverFireball: UseFireball(!_paid); break;
    case kDeliverCrusher: UseCrusher(!_paid); break;
    case kDeliverTalonarEye: UseTalonarEye(!_paid, false); break;
    // An unknown type returns before the unlocking below, so the launcher and the bar keep the
    // locks they have.
    default: return;
    }
    if (m_cannon != nullptr)
        m_cannon->RemoveLock(kLockBoostArrived);
    if (GameBottomHudSection* bar = m_hud != nullptr ? m_hud->GetBottomSection() : nullptr)
        bar->Unlock();
}

// Despite its name, _kind is one of the delivery codes 6 to 9. A bubble kind such as 41 would
// match no case and do nothing.
void Game::ApplyStartPowerUp(int32_t _kind, bool _paid)
{
    DeliverBoost(_kind, _paid);
}

void Game::StartLevelMusic()
{
    // Track 9 remains for objective types outside 1 to 5. Type 2 is the only one that also looks
    // at the level mode.
    int32_t track = 9;
    switch (GetObjectiveType()) {
    case 1: track = 0; break;
    case 2: track = m_levelMode == kModeEndless ? 11 : 8; break;
    case 3: track = 10; break;
    case 4: track = 2; break;
    case 5: track = 7; break;
    default: break;
    }
    AudioManager::GetInstance().PlayMusic(track);
}

void Game::UseFireball(bool _free)
{
    // The kind is chosen when the bubble is loaded, not when the boost was picked, so an event
    // that ends in between gives the plain fireball.
    const int32_t kind = IsSuperFireballEventCurrent() ? kKindSuperFireball : kKindFireball;
    LoadBoostBubble(Boost(kind, _free), kSoundFireballLoaded);
}

void Game::UseCrusher(bool _free)
{
    LoadBoostBubble(Boost(kKindCrusher, _free), kSoundCrusher);
}

void Game::UseRainbow(bool _free)
{
    // The rainbow needs only a running event, whereas the fireball's event must also be the
    // current one.
    LoadBoostBubble(Boost(IsEventRunning("Super_Rainbow") ? kKindSuperRainbow : kKindRainbow, _free), kSoundRainbow);
}

// Loads no bubble but toggles the long aim: a second call switches it off again, and then no sound
// is played.
void Game::UseTalonarEye(bool _free, bool)
{
    if (m_cannonView == nullptr)
        return;
    const bool on = !IsTalonarEyeActive();
    m_cannonView->SetLongAim(on, _free);
    if (on)
        AudioManager::GetInstance().PlaySound(kSoundRainbow);
}

void Game::OnBoostChosen(int32_t _boost, int32_t _button)
{
    ApplyBoost(_boost, 1, _button, 0);
    if (m_levelTimer != nullptr)
        m_levelTimer->Pause();
}

void Game::OnBoostBought(int32_t _powerUpId, Engine::Node* _item)
{
    FlyBoostToLauncher(_powerUpId, _item);
    if (m_levelTimer != nullptr)
        m_levelTimer->Pause();
}

void Game::FlyBoostToLauncher(int32_t _powerUpId, Engine::Node* _item, bool _free, uint32_t _delayMs)
{
    // Only an arriving flight releases the locks, so none is taken when nothing flies.
    if (m_collectionAnimations == nullptr)
        return;
    // A flight's value set marks the boost as given.
    const int32_t value = _free ? 1 : 0;
    CollectionAnimation* flight = nullptr;
    switch (_powerUpId) {
    // Power-up ids become numbered launch methods here; the numbers are the same as DeliverBoost's
    // codes.
    case Id::ePowerUp_RainbowBubble: flight = m_collectionAnimations->LaunchPowerUp6(_item, value, _delayMs); break;
    case Id::ePowerUp_Fireball: flight = m_collectionAnimations->LaunchPowerUp7(_item, value, _delayMs); break;
    case Id::ePowerUp_ColourCrush: flight = m_collectionAnimations->LaunchPowerUp8(_item, value, _delayMs); break;
    case Id::ePowerUp_EagleEye: flight = m_collectionAnimations->LaunchPowerUp9(_item, value, _delayMs); break;
    // Another id has no flight, so it leaves before the locks are taken.
    default: return;
    }
    if (m_cannon != nullptr)
        m_cannon->AddLock(kLockBoostOnItsWay);
    if (GameBottomHudSection* bar = m_hud != nullptr ? m_hud->GetBottomSection() : nullptr)
        bar->Lock();
    // Only a flash animation can take over the item's visual. For a flight of another class the
    // cast gives null and the item is left alone.
    if (auto* flash = dynamic_cast<CollectionAnimationFlash*>(flight); flash != nullptr && _item != nullptr)
        flash->TakeVisual(_item);
}

void Game::OnCollectionAnimationFinished(CollectionAnimation* _animation)
{
    // The value is the one given at launch: for a boost flight 1 means given and 0 means not
    // given.
    const CollectionAnimationSettings& flight = _animation->GetSettings();
    OnPowerUpDelivered(flight.type, flight.value);
}

void Game::OnScoreMarkerReached(Engine::Vec2 _position, bool _star)
{
    if (m_collectionAnimations == nullptr)
        return;
    // The bird number is 0 unless a guest bird is playing and a character manager exists to name
    // it.
    const int32_t guestBird =
        s_playingWithGuestBird && m_characterManager != nullptr ? m_characterManager->GetCharacterNumber() : 0;
    m_collectionAnimations->LaunchBird(_position, _star, guestBird);
}

// The result 0 also stands for a missing cannon, so a caller cannot tell that case from a loaded
// bubble of kind 0.
int32_t Game::GetLoadedKind()
{
    return m_cannon != nullptr ? m_cannon->GetLoadedBubble().kind : 0;
}

int32_t Game::GetNextKind()
{
    return m_boardManager != nullptr ? m_boardManager->GetCurrentShotType().kind : 0;
}

bool Game::IsKindQueued(int32_t _kind)
{
    if (m_boardManager == nullptr)
        return false;
    std::vector<BubbleType> coming;
    m_boardManager->CopyOtherEntries(coming);
    return std::any_of(coming.begin(), coming.end(), [&](const BubbleType& _entry) { return _entry.kind == _kind; });
}

bool Game::HasFreeQueuedBubble()
{
    if (m_boardManager == nullptr)
        return false;
    // Reads the queue by reference, without a copy. An empty queue gives false, because any_of
    // finds nothing in an empty range.
    const std::vector<BubbleType>& entries = m_boardManager->GetQueueEntries();
    return std::any_of(entries.begin(), entries.end(), IsFreeBoost);
}

// The Talonar Eye has no bubble whose marker could be tested, so the cannon view's keep flag
// answers instead.
bool Game::IsTalonarEyeFree()
{
    return m_cannonView != nullptr && m_cannonView->GetKeepLongAim();
}

bool Game::IsLoadedBubbleFree()
{
    return m_cannon != nullptr && IsFreeBoost(m_cannon->GetLoadedBubble());
}

bool Game::CheckSpawnerBubbles()
{
    return m_characterManager != nullptr && m_characterManager->GetSpawner() != nullptr &&
           m_characterManager->IsSpawnerBusy();
}

int32_t Game::GetReservedBoostState()
{
    return 0;
}

// Undoes a boost on the current entry by bringing back the bubble it replaced. The cannon and the
// queue, along with the character and the view, must agree afterwards, so each path updates them
// together.
void Game::RestoreReplacedBubble()
{
    if (m_boardManager == nullptr || m_cannon == nullptr)
        return;
    const BubbleType backup = m_boardManager->GetCurrentBackup();
    // On a timed level the shot count is not asked for. Elsewhere a count of exactly 1 takes the
    // longer path below, which also rewrites the reserve entry, while 2 swaps the bubble in place.
    if (m_levelMode == kModeTimed || GetShotsForDisplay() != 1) {
        if (m_characterManager != nullptr)
            m_characterManager->ChangeLoadedBubble(backup);
        m_cannon->SetLoadedBubble(backup);
        if (m_cannonView != nullptr)
            m_cannonView->SetLoadedShot(backup);
        m_boardManager->SetCurrentEntry(backup);
        return;
    }
    m_boardManager->SetCurrentEntry(backup);
    // With fewer than three shots or boosts left no bubble comes after this one.
    m_boardManager->SetReserveEntry(GetTotalShotsAvailable() >= 3 ? backup : BubbleBase::kEmptyType);
    // The entry is read back after it was written, so the cannon and the character both get what
    // the queue now holds.
    m_cannon->SetLoadedBubble(m_boardManager->GetCurrentEntry());
    SetLauncherViewMode(kViewNormal, kViewFadeMs);
    if (m_characterManager != nullptr) {
        std::vector<BubbleType> coming;
        m_boardManager->CopyOtherEntries(coming);
        m_characterManager->QueueLoad(m_boardManager->GetCurrentEntry(), coming);
    }
}

// Gives a queued entry of this kind its backup bubble again, then hands the character the new
// list. It stops at the first match.
void Game::RemoveQueuedBoost(int32_t _kind)
{
    if (m_boardManager == nullptr)
        return;
    const std::vector<BubbleType>& entries = m_boardManager->GetQueueEntries();
    const int32_t currentKind = m_boardManager->GetCurrentEntry().kind;
    for (size_t i = 0; i < entries.size(); ++i) {
        // A current entry of the same kind blocks the whole removal: with kind 6 current, no 6 is
        // touched. With kind 1 current and a queue of 1, 6, index 1 is restored.
        if (entries[i].kind != _kind || _kind == currentKind)
            continue;
        const BubbleType restored = m_boardManager->GetBackupEntry(int32_t(i));
        m_boardManager->SetEntry(restored, int32_t(i), false);
        std::vector<BubbleType> coming;
        m_boardManager->CopyOtherEntries(coming);
        for (BubbleType& entry : coming) {
            if (entry.kind == _kind)
                entry = restored;
        }
        if (m_characterManager != nullptr)
            m_characterManager->SetQueueList(coming);
        // Leaving here matters, since entries refers to the manager's queue, which SetEntry has
        // just been asked to change.
        return;
    }
}

bool Game::IsTalonarEyeActive()
{
    return m_cannonView != nullptr && m_cannonView->IsLongAim();
}

void Game::OnTalonarEyeUsed()
{
    m_stats.AddToStat(kStatTalonarEyeUses, 1);
    // One use counts in two daily figures, once as this boost and once as a boost of whatever
    // sort.
    Player().AddDailyStat(DailyChallengesSaveData::kDaily_EagleEyesUsed, 1);
    Player().AddDailyStat(DailyChallengesSaveData::kDaily_BoostsUsed, 1);
}

bool Game::IsLauncherUnlocked()
{
    return m_cannon != nullptr && m_cannon->IsUnlocked();
}

bool Game::IsBossTurn()
{
    return GetCurrentStateId() == kStateBossTurn;
}

bool Game::IsAngerMeterCharged()
{
    return m_angerMeter != nullptr && m_angerMeter->IsCharged();
}

void Game::OnFingerBomb(const Engine::Vec2&) {}

void Game::OnMeterFull(float, float) {}

void Game::FireBirdPower()
{
    // The swap comes first, while the launcher still holds the given bubble that this test looked
    // at.
    if (HasFreeQueuedBubble() && IsLoadedBubbleFree())
        OnSwapTouched(true);
    SetLauncherViewMode(kViewNormal, kViewFadeMs);
    if (m_angerMeter != nullptr)
        m_angerMeter->ResetOnMiss();
    ActivateBirdPower(true);
    m_stats.AddToStat(kStatBirdPowersFired, 1);
    Player().AddDailyStat(DailyChallengesSaveData::kDaily_PowerupRefillsBought, 1);
}

void Game::OpenSettingsPanel()
{
    if (m_hud != nullptr)
        m_hud->OpenSettings();
}

// The caller must be sure that the cannon exists, because a reference has no way to say that there
// is none.
Crosslane_Legacy::Signal2<bool, uint32_t>& Game::GetLauncherStateSignal()
{
    return m_cannon->GetLockChangedSignal();
}

} // namespace Kelvane::Fizzgrove
