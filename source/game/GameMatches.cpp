/*
 * Turns the board's reports about a shot into score, statistics, effects and reactions. Pops score
 * by the anger meter or the kind of shot, while matches and misses keep the streak that match and
 * drop points are worked out from. A match steps the meter up and a miss resets it unless it is
 * charged. Order matters inside the handlers, since several steps need the meter or the streak as
 * it stood before the change. Many of the managers are optional and skipped when null, but the
 * score and the board geometry are used without a test and must exist.
 */
#include "engine/Core/Random.h"
#include "engine/Drawers/TextureDrawer.h"
#include "source/audio/AudioManager.h"
#include "source/game/AIPlayer.h"
#include "source/game/BossBehaviour.h"
#include "source/game/BubbleAnimations.h"
#include "source/game/BubblePopInfo.h"
#include "source/game/BucketRow.h"
#include "source/game/Game.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardView.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/actors/FallingBubbleActorsManager.h"
#include "source/game/actors/FallingBubbleSpawner.h"
#include "source/game/actors/pegdragons/PegDragonsManager.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/base/Score.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/hud/AngerMeter.h"
#include "source/game/hud/ArcadeTextView.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/ScoreAnimationList.h"
#include "source/map/ProgressLogic.h"
#include "source/tutorials/Tutorials.h"

#include <cmath>

// Matches, pops and scoring: the board's pop and match reports and the peg dragons' scores.

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Vec2;

constexpr int32_t kSoundMatch = 287;
constexpr int32_t kSoundNoMatch = 288;
constexpr int32_t kSoundCascade = 220;
constexpr int32_t kSoundCollected = 94;
constexpr int32_t kSoundPegDragonStarted = 315;
constexpr int32_t kSoundPegDragonStopped = 316;

// A match scores size x (15 + 5 x the matches in a row before it).
constexpr int32_t kMatchBase = 15;
// A match of 4 after two matches in a row scores 4 x (15 + 5 x 2) = 100.
constexpr int32_t kMatchStep = 5;
// A pop scores (10 + 5 x L) x M.
constexpr int32_t kPopBase = 10;
// L comes from GetPopLevel and M is 2 on a double-points level, else 1. At L = 3 with double
// points a pop gives (10 + 15) x 2 = 50.
constexpr int32_t kPopStep = 5;
// One above the highest meter level, so a power shot beats a full meter: 10 + 5 x 6 = 40 points a
// pop against 35.
constexpr int32_t kPowerPopLevel = 6;
constexpr int32_t kHighestMeterLevel = 5;
// A dropped bubble carries 5 + 5 x the matches in a row.
constexpr int32_t kDropBase = 5;
constexpr int32_t kDropStep = 5;

// Matches in a row after which the first match counter counts, and sizes past which the second does.
constexpr uint32_t kLongStreak = 7;
// Both sizes are compared with "greater than": a match counts from 6 bubbles, a drop from 7.
constexpr int32_t kBigMatch = 5;
constexpr int32_t kBigDrop = 6;
// Misses in a row past which the rainbow boost is hinted.
constexpr uint32_t kMissesBeforeHint = 4;

// The match size is added to this id, so sizes 2 to 9 use ids 24 to 31, and kStatHugeMatch follows
// directly at 32 for 10 and more. Moving one of them means moving the other.
constexpr int32_t kStatFirstMatchSize = 22;
constexpr int32_t kStatHugeMatch = 32;
constexpr int32_t kStatDropped = 59;
constexpr int32_t kStatCollectedItems = 55;
constexpr int32_t kProfileStatPopped = 17;
constexpr int32_t kDailyStatPopped = 28;
constexpr int32_t kProfileStatDropped = 18;
constexpr int32_t kDailyStatDropped = 34;

constexpr int32_t kBucketHappy = 2;
constexpr int32_t kBucketSad = 4;
constexpr int32_t kPigReaction = 4;
constexpr int32_t kCharacterBlow = 12;
constexpr int32_t kCharacterSpit = 13;
constexpr int32_t kMeterFullTutorial = 51;
// Blockers that wear down instead of popping at once.
constexpr uint64_t kStrengthFlags = 0x4000 | 0x8000 | 0x10000;
// A bubble that lets three more fall when it pops.
constexpr uint64_t kCritterFlag = 0x100;
constexpr int32_t kCrittersReleased = 3;

// Pops of one chain are staggered by this much per step.
constexpr uint32_t kPopStepMs = 120;
// A pop's floating score rises from above its cell; a bonus's from below.
constexpr float kPopScoreOffset = -100.0f;
constexpr float kBonusOffset = 100.0f;
// Sparkle pops run for this many seconds.
constexpr float kSparkleSeconds = 0.15f;
// A flown bubble takes this many seconds per pixel of its way.
constexpr float kFlightSecondsPerPixel = 0.0015f;
constexpr float kFlightEndScale = 0.7f;
// A blast centre's trail.
constexpr float kBlastTrailSeconds = 0.15f;
// Blockers breaking and collected items leaving.
constexpr float kBreakRadius = 90.0f;
constexpr float kBreakScale = 1.5f;
constexpr float kCascadeRadius = 60.0f;
// The flower's burst stands above its cell.
constexpr float kFlowerRise = 32.0f;
// An area cell's sparkle.
constexpr int32_t kSparkleSparks = 6;
constexpr int32_t kSparkleMs = 400;
constexpr float kSparkleSpeed = 10.0f;
// The streak banner stands off the meter; its charge trail then flies to the meter.
const Vec2 kStreakBannerOffset(100.0f, -150.0f);
constexpr int32_t kChargeTrailDelayMs = 250;
constexpr int32_t kChargeTrailMs = 1000;
// The badge beside a floating score earned at double points, drawn from the HUD's packs.
constexpr uint32_t kDoublePointsBadge = 0x5E11A003;
constexpr float kBadgeArtScale = 4.0f;

// Shots of these kinds pop at kPowerPopLevel, however low the meter stands.
bool IsPowerPopKind(int32_t _kind)
{
    return BubbleBase::IsOneOf(_kind, {4, 13, 33, 34, 40, 42, 48, 49, 53, 55, 56, 57, 59, 61, 62, 63, 70});
}

// When a bubble of these kinds pops, OnBubblePopped does not report its own cell to the top row;
// cells linked to it are still reported.
bool IsBoostCountedAsShot(int32_t _kind)
{
    return BubbleBase::IsOneOf(_kind, {6, 7, 9, 41, 69});
}

// The daily statistic of a plain bubble's colour, popped or dropped; 0 for colours without one.
int32_t DailyColourStat(int32_t _colour, bool _dropped)
{
    // The id for a drop lies six above the id for a pop in each colour, as with blue at 30 and 36.
    switch (_colour) {
    case BubbleBase::eBubbleColour_Blue:
        return _dropped ? 36 : 30;
    case BubbleBase::eBubbleColour_Green:
        return _dropped ? 37 : 31;
    case BubbleBase::eBubbleColour_Purple:
        return _dropped ? 39 : 33;
    case BubbleBase::eBubbleColour_Dud:
        return _dropped ? 35 : 29;
    case BubbleBase::eBubbleColour_Yellow:
        return _dropped ? 38 : 32;
    default:
        return 0;
    }
}

// Id 0 is DailyColourStat's answer for a colour without a statistic, so callers can pass the
// result on untested.
void AddDaily(TQNPlayer& _player, int32_t _id)
{
    if (_id != 0)
        _player.AddDailyStat(DailyChallengesSaveData::eChallenge(_id), 1);
}

} // namespace

// The game's own player comes first, then the one from the progress logic. The result is
// dereferenced without a test, so one of the two must exist.
TQNPlayer& Game::Player()
{
    return m_player != nullptr ? *m_player : *ProgressLogic::GetInstance().GetPlayer();
}

// Gives the L of the pop score, from 0 to 6: 6 for a power shot, otherwise the meter's steps
// capped at 5, and 0 without a meter. The last shot also stands in when there is no cannon.
int32_t Game::GetPopLevel()
{
    // The shot being resolved: the launcher empties as it fires, so the fired bubble stands for it.
    const BubbleType& loaded = m_cannon != nullptr ? m_cannon->GetLoadedBubble() : BubbleBase::kEmptyType;
    const BubbleType& resolving = loaded == BubbleBase::kEmptyType ? m_lastShotBubble : loaded;
    if (IsPowerPopKind(resolving.kind))
        return kPowerPopLevel;
    return m_angerMeter != nullptr ? std::min(m_angerMeter->GetSteps(), kHighestMeterLevel) : 0;
}

// The flags in the report are independent, so a pop may score without an effect, or play one
// without scoring. Its score, effect and top-row report share one delay of 120 ms per step: step 3
// starts at 360 ms, handed on as 0.36 where seconds are wanted.
void Game::OnBubblePopped(const BubblePopInfo& _info)
{
    // Drops raise this count as well. GetObjectiveProgress returns it for objective type 1.
    ++m_timedProgress;
    const BubbleType& type = _info.bubble;
    const uint32_t delayMs = uint32_t(_info.delaySteps) * kPopStepMs;
    const float delaySeconds = float(delayMs) * 0.001f;
    // Both the score and the floating number receive the undoubled points. The doubling reaches
    // the score as a multiplier and the player as a badge beside the number.
    if (_info.awardsScore) {
        const int32_t points = kPopBase + kPopStep * GetPopLevel();
        const bool doubled = IsDoublePointsLevel();
        m_score->Add(uint32_t(points), doubled ? 2 : 1);
        ShowPopScore(_info.cell, points, doubled, float(delayMs));
    }
    if (_info.showsBonus && m_scoreAnimations != nullptr)
        m_scoreAnimations->AddWithIcon(0, nullptr, Vec2(0.0f, 0.0f), -1, m_boardGeometry, _info.cell, 0.0f,
                                       kBonusOffset, float(delayMs));
    if (_info.playsEffect)
        PlayPopStyle(_info, delaySeconds);
    if (_info.notifiesCell) {
        // The offsets are relative to the popped cell: a pop at (4, 0) with an offset of (1, 0)
        // also reports (5, 0), with the same delay.
        if (_info.linkType == 1) {
            for (uint32_t i = 0; i < _info.linkOffsets.GetCount(); ++i)
                OnTopRowCellCleared(Cell(short(_info.cell.x + _info.linkOffsets[i].x),
                                         short(_info.cell.y + _info.linkOffsets[i].y)),
                                    delayMs);
        }
        if (!IsBoostCountedAsShot(type.kind))
            OnTopRowCellCleared(_info.cell, delayMs);
    }
    if (BubbleBase::IsKindRange15To18(type))
        OnCollectiblePopped(_info.cell, type.kind);
    if (_info.releasesCritters && BubbleBase::HasFlags(type, kCritterFlag))
        ReleaseCritters(_info.cell, type);
    if (_info.awardsScore)
        OnClockBubblePopped(type, nullptr);
    // Plain bubbles alone enter these counts. The colour is checked before it serves as an index;
    // one outside the range is left out of the per-colour count but still raises the totals.
    if (_info.countsStatistics && type.kind == 1) {
        TQNPlayer& player = Player();
        if (type.colour >= 0 && uint32_t(type.colour) < TQNPlayer::kColourCount)
            player.SetBubblesPoppedByColour(uint32_t(type.colour),
                                            player.GetBubblesPoppedByColour(uint32_t(type.colour)) + 1);
        player.IncrementStat(kProfileStatPopped, 1);
        AddDaily(player, kDailyStatPopped);
        AddDaily(player, DailyColourStat(type.colour, false));
    }
    if (type.kind == 51)
        PlayFlowerBurst(m_boardGeometry->GridToWorld(_info.cell, true) - Vec2(0.0f, kFlowerRise));
    if (_info.rowBlast && m_boardManager != nullptr)
        m_boardManager->GetView().PlayFlippedAnimation(_info.cell, delayMs,
                                                       1.5f - 2.0f * float(_info.delaySteps) * 0.12f);
}

void Game::ShowPopScore(Cell _cell, int32_t _points, bool _doubled, float _delayMs)
{
    // Tested before the badge is made, so no node is created without a list to hand it to.
    if (m_scoreAnimations == nullptr)
        return;
    if (!_doubled) {
        m_scoreAnimations->Add(_points, nullptr, Vec2(0.0f, 0.0f), -1, m_boardGeometry, _cell, 0, 0.0f,
                               kPopScoreOffset, _delayMs);
        return;
    }
    Engine::Node* badge =
        Engine::TextureDrawer::Create(kDoublePointsBadge, kBadgeArtScale, 0, -1, false);
    m_scoreAnimations->AddWithIcon(_points, badge, Vec2(0.0f, 0.0f), -1, m_boardGeometry, _cell, 0.0f,
                                   kPopScoreOffset, _delayMs);
}

// Styles 1 and 4 share one treatment, and a style without a case here shows and sounds nothing.
// Each animator depends on m_bubbleAnimations, but the pop sound of styles 1 and 4 plays without
// it.
void Game::PlayPopStyle(const BubblePopInfo& _info, float _delaySeconds)
{
    const BubbleType& type = _info.bubble;
    switch (_info.style) {
    case 2:
        if (m_bubbleAnimations != nullptr)
            m_bubbleAnimations->CreateCellTrailAnimator(type, _info.cell, _delaySeconds, 0.0f);
        return;
    case 3:
        if (m_bubbleAnimations != nullptr)
            m_bubbleAnimations->CreateSparkleAnimator(type, _info.cell, _delaySeconds, kSparkleSeconds);
        return;
    case 1:
    case 4:
        // A blocker that wears down breaks at once: this overload passes a delay of 0, so the
        // stagger does not apply to it.
        if (BubbleBase::HasFlags(type, kStrengthFlags)) {
            PlayBubblePopEffect(m_boardGeometry->GridToWorld(_info.cell, true), type);
            return;
        }
        // The sound takes its delay in milliseconds, the animators in seconds, hence the factor of
        // 1000.
        AudioManager::GetInstance().PlaySound(Game::GetPopSound(type), false, int32_t(_delaySeconds * 1000.0f));
        // The bubble's picture stays on its cell until its turn in the stagger, then bursts.
        if (m_bubbleAnimations != nullptr)
            m_bubbleAnimations->CreateCellAnimator(type, _info.cell, 1.0f, 1.0f, _delaySeconds, 0.0f, 0.0f);
        return;
    default:
        return;
    }
}

// The falling bubbles carry no points of their own, and a spawn that returns null is simply not
// added.
void Game::ReleaseCritters(Cell _cell, const BubbleType& _type)
{
    if (m_fallingBubbleSpawner == nullptr)
        return;
    const Vec2 drop = m_boardGeometry->GridToWorld(_cell, true);
    FallingBubbleSpawnInfo info;
    // The critters fall as plain bubbles of the popped one's colour.
    info.type = BubbleType{1, _type.colour, 0};
    // Each one starts a little further along, at offsets (0, 0), (10, 5) and (20, 10), so that the
    // three do not lie exactly on top of each other.
    for (int32_t i = 0; i < kCrittersReleased; ++i) {
        const Vec2 at = drop + Vec2(10.0f * float(i), 5.0f * float(i));
        if (ActorFallingBubble* actor = m_fallingBubbleSpawner->SpawnDropped(at, at, info, 0, Vec2(0.0f, 0.0f),
                                                                             -GetBoardAngle(), 0.0f))
            m_fallingBubbles->Add(actor);
    }
}

void Game::PlayFlowerBurst(const Vec2& _position)
{
    if (m_particles != nullptr)
        m_particles->AddFlowerBurst(_position, ParticleEffectLibrary::kFlowerPopTexture);
}

// Shared by both ways an item of kind 67 or 19 leaves the board, popping in PlayBubblePopEffect
// and falling in SpawnFallingBubble.
void Game::PlayCascadeBurst(const Vec2& _position)
{
    if (m_particles != nullptr)
        m_particles->AddShatter(_position, ParticleEffectLibrary::kCollectedCascade, kCascadeRadius, 1.0f);
}

// The meter steps up first, so that the banner and the character's reaction see the new step
// count. The streak goes up before the score is added, but the score uses the count from before
// this match.
void Game::OnMatch(const Vec2& _position, const BubbleType& _type, int32_t _count, int32_t, int32_t)
{
    if (_count >= 2 && _count <= 9)
        m_stats.AddToStat(uint32_t(kStatFirstMatchSize + _count), 1);
    else if (_count >= 10)
        m_stats.AddToStat(kStatHugeMatch, 1);

    // 3 is the plain reaction; 1 is asked for when this very match charges the meter.
    int32_t reaction = 3;
    if (m_angerMeter != nullptr && m_angerMeter->IsAvailable() && !m_angerMeter->IsCharged()) {
        m_angerMeter->StepUp();
        if (m_angerMeter->IsCharged())
            reaction = 1;
        ShowStreakBanner(_position, _type);
    }
    // The shot is counted before the behaviour is read, so the HUD shows the shots left after this
    // one.
    if (IsBossObjective() && m_aiPlayer != nullptr) {
        m_aiPlayer->OnPlayerShot();
        if (m_hud != nullptr)
            m_hud->SetBossMeterShots(m_aiPlayer->GetBehaviour().shotsUntilTurn);
    }
    // A meter that was already full, or is off, keeps the plain reaction.
    if (m_angerMeter != nullptr && m_angerMeter->GetSteps() > 3 && m_characterManager != nullptr)
        m_characterManager->RequestAnimation(kCharacterSpit, reaction);

    // The old count is kept because the first match of a streak earns no bonus. For the third
    // match in a row it is 2, so 3 bubbles score 3 x (15 + 10) = 75.
    const uint32_t before = m_score->m_consecutiveMatches;
    m_score->m_consecutiveMatches = before + 1;
    m_score->m_consecutiveMisses = 0;
    if (m_hud != nullptr)
        m_hud->SetRainbowHint(false);
    if (m_bucketRow != nullptr)
        m_bucketRow->Cue(kBucketHappy);

    m_score->Add(uint32_t(_count * (kMatchBase + kMatchStep * int32_t(before))), 1);

    // An equality test, so a streak counts once, at its eighth match, and not again for the ninth
    // and later ones.
    if (before == kLongStreak)
        ++m_matchCounters[0];
    if (_count > kBigMatch)
        ++m_matchCounters[1];
    // The sound's clip is drawn before the dragons' side, as the recorded replays expect.
    AudioManager::GetInstance().PlaySound(kSoundMatch);
    // The random draw sits inside the null test: without a dragon manager no random number is used
    // up here.
    if (m_pegDragonsManager != nullptr)
        m_pegDragonsManager->ActivateFromSide(Engine::RandomRange(0, 2) == 1 ? 1 : 0, -1);
    if (m_arcadeText != nullptr)
        m_arcadeText->ShowBigMatchBanner(_count, _position);
}

// Expects a meter, which OnMatch has tested before calling. The streak of colour follows only if
// the banner call returns true, so the two effects appear together.
void Game::ShowStreakBanner(const Vec2& _matchPosition, const BubbleType& _type)
{
    if (m_arcadeText == nullptr)
        return;
    const Vec2 meter = m_angerMeter->GetTargetPoint();
    if (!m_arcadeText->ShowStreakBanner(m_angerMeter->GetSteps(), meter + kStreakBannerOffset))
        return;
    // The match's colour flies into the meter it charged.
    if (m_particles != nullptr)
        m_particles->AddStreak(_matchPosition, meter, ParticleEffectLibrary::GetPopTextureId(_type),
                               kChargeTrailDelayMs, kChargeTrailMs);
}

void Game::OnNoMatch(const BubbleType&, Cell, bool _resolved)
{
    OnShotWithoutMatch(_resolved);
}

// The meter is reset late on purpose of order: the reaction and the tutorial above the reset
// depend on the steps that the miss is about to clear.
void Game::OnShotWithoutMatch(bool _resolved)
{
    // From 3 steps up the loss of the meter gets a reaction. A charged meter is not lost by a
    // miss, so it gets none.
    if (m_angerMeter != nullptr && m_angerMeter->GetSteps() > 2 && !m_angerMeter->IsCharged()) {
        if (m_characterManager != nullptr)
            m_characterManager->RequestAnimation(kCharacterBlow, 3);
        // Reached with a full count of 5 steps on a meter that is not charged. Marking the
        // tutorial as seen straight after showing it keeps the next such miss from opening it
        // again.
        if (m_angerMeter->GetSteps() == kHighestMeterLevel && !Player().IsOneTimeTutorialSeen(kMeterFullTutorial)) {
            CloseSettingsPanel();
            ShowTutorial(kMeterFullTutorial);
            Player().MarkOneTimeTutorialSeen(kMeterFullTutorial);
        }
    }
    AudioManager::GetInstance().PlaySound(kSoundNoMatch);

    m_score->m_consecutiveMatches = 0;
    ++m_score->m_consecutiveMisses;
    // The count has already gone up, so the hint comes on at the fifth miss in a row. The next
    // match turns it off in OnMatch.
    if (m_score->m_consecutiveMisses > kMissesBeforeHint && m_hud != nullptr)
        m_hud->SetRainbowHint(true);
    if (m_pegDragonsManager != nullptr)
        m_pegDragonsManager->RemoveOne();

    // With a charged meter both the meter and the bird bubbles are left as they are.
    if (m_angerMeter != nullptr && !m_angerMeter->IsCharged()) {
        m_angerMeter->ResetOnMiss();
        RemoveBirdBubblesOnMiss();
    }
    if (m_bucketRow != nullptr)
        m_bucketRow->Cue(kBucketSad);
    // An unresolved shot leaves the shown top-row count alone.
    if (_resolved)
        UpdateEmptyTopCellsDisplay();
    if (GetObjectiveType() == 2 && m_fallingBubbles != nullptr)
        m_fallingBubbles->PlayAnimationOnRandomBubble(kPigReaction);
}

void Game::OnBoardChange(const BubbleType&, Cell, int32_t, int32_t) {}

// Cells light up one after another, 120 ms apart by their order: the cell of order 2 sparkles
// after 240 ms.
void Game::OnAreaCellHit(Cell _cell, Cell, int32_t _order)
{
    if (m_particles != nullptr)
        m_particles->AddFirework(nullptr, m_boardGeometry->GridToWorld(_cell, true), ParticleEffectLibrary::kAreaCellSparkle,
                                 kSparkleSparks, kSparkleMs, _order * int32_t(kPopStepMs), kSparkleSpeed, 1.0f);
}

void Game::PlayBubblePopEffect(const Vec2& _position, const BubbleType& _type)
{
    PlayBubblePopEffect(_position, _type, 0.0f);
}

// The delay reaches the plain pop alone; blocker breaks and collected items start at once. The
// item and flower checks at the end run for blockers and plain bubbles alike.
void Game::PlayBubblePopEffect(const Vec2& _position, const BubbleType& _type, float _delaySeconds)
{
    AudioManager& audio = AudioManager::GetInstance();
    uint32_t burst = 0;
    // Tested from the highest flag down, so a bubble with several of them gets one burst and one
    // sound, those of the highest.
    if (BubbleBase::HasFlags(_type, 0x10000)) {
        burst = ParticleEffectLibrary::kBurstPiece10000;
        audio.PlaySound(BubbleBase::IsKind21Or22(_type) ? 292 : 291);
    } else if (BubbleBase::HasFlags(_type, 0x8000)) {
        burst = ParticleEffectLibrary::kBurstPiece8000;
        audio.PlaySound(292);
    } else if (BubbleBase::HasFlags(_type, 0x4000)) {
        burst = ParticleEffectLibrary::kBurstPiece4000;
        audio.PlaySound(293);
    } else {
        audio.PlaySound(Game::GetPopSound(_type), false, int32_t(_delaySeconds * 1000.0f));
        if (m_bubbleAnimations != nullptr)
            m_bubbleAnimations->CreateAnimator(_type, _position, 1.0f, 1.0f, _delaySeconds, 0.0f, 0.0f);
    }
    // A burst id other than 0 marks a broken blocker, so the ids in the library must not be 0. The
    // player's count goes up even when there are no particles to show.
    if (burst != 0) {
        if (m_particles != nullptr)
            m_particles->AddShatter(_position, burst, kBreakRadius, kBreakScale);
        Player().OnBlockDestroyed();
    }
    // Both kinds count as collected for the player, but kind 67 alone enters the level statistic.
    // That is raised before it is read back, so the HUD shows the new total.
    if (_type.kind == 67 || _type.kind == 19) {
        PlayCascadeBurst(_position);
        audio.PlaySound(kSoundCollected);
        Player().AddItemsCollected(1);
        if (_type.kind == 67) {
            m_stats.AddToStat(kStatCollectedItems, 1);
            if (m_hud != nullptr)
                m_hud->SetCollectionCount(m_stats.GetStat(kStatCollectedItems));
        }
    }
    if (_type.kind == 51)
        PlayFlowerBurst(_position);
}

void Game::OnBlastCentre(const Vec2& _position, const BubbleType& _type, uint32_t _effectId)
{
    if (m_bubbleAnimations != nullptr)
        m_bubbleAnimations->CreateTrailAnimator(_type, _position, _effectId, 0.0f, kBlastTrailSeconds);
}

// The points travel with the falling bubble and are not added to the score here. With a streak of
// 3 it carries 5 + 5 x 3 = 20. An empty type is ignored altogether, while a real bubble is counted
// even if no actor could be spawned.
void Game::OnBubbleReleased(Cell, const Vec2& _position, const Vec2& _velocity, const ReleasedBubble& _bubble)
{
    const BubbleType& type = _bubble.type;
    if (type == BubbleBase::kEmptyType)
        return;
    ++m_timedProgress;
    const int32_t points = kDropBase + kDropStep * int32_t(m_score->m_consecutiveMatches);
    ActorFallingBubble* actor = nullptr;
    SpawnFallingBubble(_position, _velocity, type, points, &actor, -GetBoardAngle());
    m_stats.AddToStat(kStatDropped, 1);
    if (type.kind == 1) {
        TQNPlayer& player = Player();
        player.IncrementStat(kProfileStatDropped, 1);
        AddDaily(player, kDailyStatDropped);
        AddDaily(player, DailyColourStat(type.colour, true));
    }
}

// Bubbles spawned this way carry 0 points. Kind 36 takes the route through SpawnFallingBubble,
// which does not use the offset.
void Game::OnSpawnFallingBubble(const Vec2& _position, const BubbleType& _type, const Vec2& _offset, float _angle)
{
    if (m_fallingBubbleSpawner == nullptr)
        return;
    ActorFallingBubble* actor = nullptr;
    if (_type.kind == 36) {
        SpawnFallingBubble(_position, _position, _type, 0, &actor, _angle);
        return;
    }
    FallingBubbleSpawnInfo info;
    info.type = _type;
    actor = m_fallingBubbleSpawner->SpawnDropped(_position, _position, info, 0, _offset, _angle, 0.0f);
    if (actor != nullptr)
        m_fallingBubbles->Add(actor);
}

void Game::OnBubblesDropped(int32_t _count, const Vec2&)
{
    if (_count > kBigDrop)
        ++m_bigDropCount;
}

// The flight time grows with the distance, so bubbles move at one speed: 400 pixels take 400 x
// 0.0015 = 0.6 s. Order 2 sets off after 0.24 s, and the bubble shrinks to 0.7 of its size on the
// way.
void Game::OnBubbleTransferred(const Vec2& _from, const Vec2& _to, int32_t _order, const BubbleType& _type)
{
    if (m_bubbleAnimations == nullptr)
        return;
    const float pixels = std::floor((_to - _from).Length());
    m_bubbleAnimations->CreateFlightAnimator(_type, _from, _to, 1.0f, kFlightEndScale,
                                             float(_order) * float(kPopStepMs) * 0.001f,
                                             pixels * kFlightSecondsPerPixel);
}

// The out pointer must be valid. It is cleared first, so the caller finds null there when no
// spawner exists or the spawn fails. The burst and sounds for kinds 67 and 19 come before the
// spawner test and play regardless.
void Game::SpawnFallingBubble(const Vec2& _position, const Vec2& _velocity, const BubbleType& _type, int32_t _points,
                              ActorFallingBubble** _actor, float _angle)
{
    *_actor = nullptr;
    if (_type.kind == 67 || _type.kind == 19) {
        PlayCascadeBurst(_position);
        AudioManager::GetInstance().PlaySound(kSoundCascade);
        AudioManager::GetInstance().PlayMusic(4);
    }
    if (m_fallingBubbleSpawner == nullptr)
        return;
    FallingBubbleSpawnInfo info;
    info.type = _type;
    *_actor = m_fallingBubbleSpawner->SpawnDropped(_position, _velocity, info, _points, Vec2(0.0f, 0.0f), _angle,
                                                   0.0f);
    if (*_actor != nullptr)
        m_fallingBubbles->Add(*_actor);
}

// Dragons added outside of play, such as while a level is being set up, make no sound.
void Game::OnPegDragonAdded(int32_t)
{
    if (GetCurrentStateId() == kStatePlaying)
        AudioManager::GetInstance().PlaySound(kSoundPegDragonStarted, false, 250);
}

// Only the won state silences the removal; after a loss the sound is still heard.
void Game::OnPegDragonRemoved(int32_t)
{
    if (GetCurrentStateId() != kStateWon)
        AudioManager::GetInstance().PlaySound(kSoundPegDragonStopped);
}

// The points must not be negative: the cast to unsigned would turn -1 into 4294967295.
void Game::AddPegDragonScore(int32_t _points)
{
    m_score->Add(uint32_t(_points), 1);
}

// Returns null when the level has no score animations, so the caller has to test the result.
// ShowScore does the same.
ScoreAnimation* Game::ShowPegDragonScore(const Vec2& _position, int32_t _points)
{
    return m_scoreAnimations != nullptr ? m_scoreAnimations->AddPegDragon(_points, _position) : nullptr;
}

ScoreAnimation* Game::ShowScore(const Vec2& _position, int32_t _points)
{
    return m_scoreAnimations != nullptr ? m_scoreAnimations->Add(_points, nullptr, _position, -1, nullptr, {}, 0, 0.0f, 0.0f)
                                        : nullptr;
}

} // namespace Kelvane::Fizzgrove
