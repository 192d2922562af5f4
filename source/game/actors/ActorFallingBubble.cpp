/*
 * Drives a falling bubble from its physics body. Each Update reads the body, moves the picture and
 * the stored position to it, follows the board cell underneath and runs the end timer. Most
 * touches only start that timer through Shatter, while a collecting bucket disposes of the bubble
 * at once. Endings go through Dispose, where flags set earlier decide whether the board hears of
 * the removal. The simulation and the view must be set before the first Update, which uses both.
 */
#include "source/game/actors/ActorFallingBubble.h"

#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/base/PuzzleBoardBubble.h"
#include "source/game/actors/ActorBucket.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/map/ProgressLogic.h"

#include <cmath>

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Vec2;

// Piece states in the flags, and what breaking them takes.
constexpr uint64_t kStoneFlags = 0x10000;
constexpr uint64_t kWoodFlags = 0x8000;
constexpr uint64_t kGlassFlags = 0x4000;
constexpr int32_t kStoneSound = 294;
constexpr int32_t kWoodSound = 295;
constexpr uint32_t kStoneMs = 250;
constexpr uint32_t kWoodMs = 100;
constexpr uint32_t kOrdinaryBreakMs = 250;
constexpr uint32_t kPigLifeMs = 1000;
constexpr float kFastFallSpeed = -10.0f;
constexpr int32_t kFallingAnimation = 3;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kFullTurnDegrees = 360.0f;
// Self-righting pigs.
constexpr float kRightingAngle = 0.4f;
constexpr float kRightingTorque = 100.0f;
constexpr float kRestingSpeed = 0.01f;
constexpr float kProbeDistance = 29.0f + 34.8f;
// A pig of kind 19 or 67 that meets a peg dragon is kicked at the screen centre.
const b2Vec2 kDragonKick(0.0f, 40.0f);
constexpr uint16_t kFallingCategory = 4;

bool IsRollingPig(int32_t _kind)
{
    return _kind == 32 || _kind == 66;
}

bool IsBouncingPig(int32_t _kind)
{
    return _kind == 19 || _kind == 67;
}

} // namespace

ActorFallingBubble::ActorFallingBubble(PuzzleBoardBubble* _trackedCell, IFallingBubbleBoard* _board,
                                       IFallingBubbleCollidedCB* _callback, const BubbleType& _type, float _x,
                                       float _y, float _delayMs)
    : BubbleBase(_type, _x, _y), m_callback(_callback), m_board(_board), m_delayMs(_delayMs)
{
    Track(_trackedCell);
    // A running timer also makes the bucket handler return early, so these pigs are never
    // collected or scored by a bucket.
    if (IsBouncingPig(_type.kind))
        StartTimer(kPigLifeMs, false);
}

ActorFallingBubble::~ActorFallingBubble()
{
    if (m_watchedTimeline != nullptr)
        m_watchedTimeline->GetFinishedChannel().RemoveListener(this, &ActorFallingBubble::OnEffectTimelineFinished);
    Untrack();
}

void ActorFallingBubble::Track(PuzzleBoardBubble* _cell)
{
    m_trackedCell = _cell;
    if (m_trackedCell != nullptr)
        m_trackedCell->AddFallingActor(this);
}

void ActorFallingBubble::Untrack()
{
    if (m_trackedCell != nullptr)
        m_trackedCell->RemoveFallingActor(this);
    m_trackedCell = nullptr;
}

void ActorFallingBubble::SetDisposer(IEntityDisposer* _disposer)
{
    Actor::SetDisposer(_disposer);
    if (m_disposeRequested)
        Dispose();
}

void ActorFallingBubble::Dispose()
{
    if (IsDisposed())
        return;
    // Nothing is reported yet: SetDisposer calls Dispose again once a disposer exists, and the
    // removal report goes out then, a single time.
    if (m_disposer == nullptr) {
        m_disposeRequested = true;
        return;
    }
    // m_lastBucket is null unless a bucket with points was touched, so a bubble that simply left
    // the screen reports no bucket.
    if (m_reportRemoval && !m_removalSuppressed && m_board != nullptr)
        m_board->OnFallingBubbleRemoved(m_type, m_lastBucket);
    Actor::Dispose();
}

void ActorFallingBubble::SetView(IActorView* _view)
{
    Actor::SetView(_view);
    if (m_view == nullptr || (m_type.kind != 3 && m_type.kind != 10))
        return;
    m_watchedTimeline = m_view->GetGraphic()->GetEffectNode();
    if (m_watchedTimeline != nullptr)
        m_watchedTimeline->GetFinishedChannel().AddListener(this, &ActorFallingBubble::OnEffectTimelineFinished);
}

void ActorFallingBubble::OnEffectTimelineFinished()
{
    m_callback->OnViewEvent(this);
}

void ActorFallingBubble::StartTimer(uint32_t _durationMs, bool _fade)
{
    m_timerRunning = true;
    m_fadeOnTimer = _fade;
    m_timerElapsedMs = 0;
    m_timerDurationMs = _durationMs;
}

void ActorFallingBubble::Update(float _dtMs)
{
    // A negative delay never expires, so the view is never told; a delay of 0 expires on the first
    // update. The delay holds back only this notice, not the movement below.
    if (m_delayMs >= 0.0f && !m_delayExpired) {
        m_delayMs -= _dtMs;
        if (m_delayMs <= 0.0f) {
            m_delayExpired = true;
            m_delayMs = 0.0f;
            m_view->OnDelayExpired();
        }
    }
    b2Body* body = m_simulation->GetBody();
    const b2Vec2 position = body->GetPosition();
    const float angle = body->GetAngle();
    const b2Vec2 velocity = body->GetLinearVelocity();

    if (IsRollingPig(m_type.kind) && !m_fullTurnAwarded) {
        // Sums the changes of the angle's size, so rolling back counts too: 200 degrees out and
        // 160 back reach the 360 needed. The flag keeps it to one unlock per pig.
        m_accumulatedTurn += std::fabs(m_lastAbsAngle - std::fabs(angle));
        m_lastAbsAngle = std::fabs(angle);
        if (m_accumulatedTurn * kRadiansToDegrees >= kFullTurnDegrees) {
            m_fullTurnAwarded = true;
            ProgressLogic::GetInstance().GetPlayer()->UnlockAchievement("012");
        }
    }
    if (velocity.y <= kFastFallSpeed)
        m_view->GetGraphic()->PlaySpecialAnimation(kFallingAnimation);

    const Vec2 pixels = m_world->WorldToScreenCentred(position);
    // Update goes on after this Dispose and places the picture once more; the IsDisposed check
    // before the timer then keeps a disposed bubble from also being reported as destroyed.
    if (pixels.y > kLeaveY) {
        m_reportRemoval = true;
        Dispose();
    }
    m_view->UpdateEffects(_dtMs);
    m_view->SetPosition(pixels);
    m_view->SetRotation(angle);
    // Must come before SelfRight, which probes the board from m_x and m_y.
    BubbleBase::SetPosition(pixels.x, pixels.y);

    if (m_trackedCell != nullptr && m_board != nullptr) {
        const IFallingBubbleBoard::Cell cell = m_board->WorldToGrid(pixels);
        if (m_board->IsValidCell(cell) && !(cell == m_trackedCell->m_cell)) {
            // Untrack has to come first: Track overwrites the pointer, and the old cell would keep
            // this actor registered.
            Untrack();
            Track(m_board->GetBubbleAt(cell));
        }
    }
    if (IsRollingPig(m_type.kind))
        SelfRight(body, angle, velocity);
    if (IsFruitBomb() && m_bombArmed && m_view->IsPulseDone())
        Dispose();

    if (!m_timerRunning || IsDisposed())
        return;
    m_timerElapsedMs += uint32_t(_dtMs);
    if (m_timerElapsedMs >= m_timerDurationMs) {
        // A fade ends without any callback. A break reports the destruction, and for a rolling pig
        // the collection before it.
        if (!m_fadeOnTimer) {
            if (IsRollingPig(m_type.kind))
                m_callback->OnCollected(this);
            m_callback->OnDestroyed(pixels, m_type, -angle, 0.0f);
        }
        Dispose();
    } else if (m_fadeOnTimer) {
        // Alpha falls linearly: 100 ms into a 250 ms fade it is 0.6.
        m_view->GetGraphic()->SetAlpha(1.0f - float(m_timerElapsedMs) / float(m_timerDurationMs));
    }
}

void ActorFallingBubble::SelfRight(b2Body* _body, float _angle, const b2Vec2& _velocity)
{
    float torque = 0.0f;
    // The torque opposes the tilt; below 0.4 radians, about 23 degrees, it stays zero.
    if (std::fabs(_angle) >= kRightingAngle)
        torque = _angle > 0.0f ? -kRightingTorque : kRightingTorque;
    if (std::fabs(_velocity.y) > kRestingSpeed)
        return;
    _body->ApplyTorque(torque, true);
    // The probe lies 63.8 pixels to the side and as far down the screen: on the left when the pig
    // moves right, otherwise on the right.
    const Vec2 probe(m_x + (_velocity.x > 0.0f ? -kProbeDistance : kProbeDistance), m_y + kProbeDistance);
    if (m_board != nullptr && !m_board->IsCellOccupied(m_board->WorldToGrid(probe))) {
        // An unoccupied cell cancels the torque just applied and stops the body; over an occupied
        // one, or without a board, the torque stays.
        _body->ApplyTorque(-torque, true);
        _body->SetAngularVelocity(0.0f);
        _body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }
}

void ActorFallingBubble::OnCollide(ActorPegDragon* _dragon)
{
    Shatter(false);
    m_callback->OnHitPegDragon(this, _dragon);
    if (IsBouncingPig(m_type.kind))
        m_simulation->GetBody()->ApplyLinearImpulse(kDragonKick, b2Vec2(0.0f, 0.0f), true);
}

void ActorFallingBubble::OnCollide(ActorBucket* _bucket)
{
    // Shatter below always starts the timer, so only the first bucket touch counts, and a bubble
    // already breaking or fading scores nothing.
    if (m_timerRunning)
        return;
    Shatter(true);
    const BucketModel* bucket = _bucket->GetModel();
    if (bucket->GetPointValue() != 0) {
        // Both must be set before the bubble is disposed of, here or when the timer ends, because
        // Dispose reads them for its report.
        m_reportRemoval = true;
        m_lastBucket = _bucket;
    }
    m_callback->OnHitBucket(this, _bucket);
    if (!bucket->IsBouncing()) {
        m_callback->OnCollected(this);
        Dispose();
    }
}

void ActorFallingBubble::OnCollide(ActorBucketBorder* /*_border*/)
{
    Shatter(false);
}

bool ActorFallingBubble::ShouldCollide(ActorFallingBubble* _other, int32_t, uint16_t, const b2Vec2*, const b2Vec2*)
{
    // A launched shot passes through other falling bubbles whichever of the two is asked.
    if (m_ignoreFallingBubbles || m_isLaunchedShot)
        return false;
    return !_other->m_isLaunchedShot;
}

void ActorFallingBubble::Shatter(bool _always)
{
    uint32_t duration = kOrdinaryBreakMs;
    // The flags must match exactly: a value such as 0x14000, with two state bits set, is treated
    // as an ordinary bubble.
    if (m_type.flags == kStoneFlags) {
        AudioManager::GetInstance().PlaySound(kStoneSound);
        duration = kStoneMs;
    } else if (m_type.flags == kWoodFlags) {
        AudioManager::GetInstance().PlaySound(kWoodSound);
        duration = kWoodMs;
    } else if (m_type.flags == kGlassFlags) {
        // A zero duration still goes through the timer, so the glass breaks in the next Update
        // that reaches the timer step, not inside the collision call.
        duration = 0;
    } else if (!_always) {
        return;
    }
    // Further touches do not prolong a running timer or turn a fade into a break.
    if (!m_timerRunning)
        StartTimer(duration, false);
}

void ActorFallingBubble::StartFade(uint32_t _durationMs)
{
    // Unlike Shatter, this restarts a running timer, so a bubble about to break fades instead.
    StartTimer(_durationMs, true);
}

void ActorFallingBubble::DisposeSilently()
{
    // The flag stays set, so the report is also withheld when the disposal has to wait for a
    // disposer.
    m_removalSuppressed = true;
    Dispose();
}

void ActorFallingBubble::ClearCollisionMaskBits(uint16_t _bits)
{
    b2Fixture* first = m_simulation->GetBody()->GetFixtureList();
    if (first == nullptr)
        return;
    // Box2D lists the newest fixture first; the bubble's bodies have one.
    b2Filter filter = first->GetFilterData();
    filter.categoryBits = kFallingCategory;
    // Clears only the given bits: a mask of 0x0007 with _bits 0x0002 becomes 0x0005.
    filter.maskBits = uint16_t(filter.maskBits & ~_bits);
    first->SetFilterData(filter);
}

void ActorFallingBubble::ArmBomb(bool _hit)
{
    if (!IsFruitBomb())
        return;
    m_bombArmed = true;
    m_view->StartBombPulse();
    if (_hit) {
        // Replaces the low byte of the marker and keeps the high one: 0x0305 becomes 0x0301. The
        // view has to be given the changed type to show it.
        m_type.marker = uint16_t((m_type.marker & 0xFF00) | 1);
        m_view->SetBubble(m_type);
    }
}

void ActorFallingBubble::DisposeIfBomb()
{
    if (IsFruitBomb())
        Dispose();
}

Vec2 ActorFallingBubble::GetVisualPosition() const
{
    return m_view->GetPosition();
}

IFallingBubbleBoard::Cell ActorFallingBubble::GetCell() const
{
    // Uses the picture's position rather than the body's, and needs a board.
    return m_board->WorldToGrid(GetVisualPosition());
}

Vec2 ActorFallingBubble::GetOffsetFromCell(IFallingBubbleBoard::Cell _cell) const
{
    return GetVisualPosition() - m_board->GridToWorld(_cell);
}

bool ActorFallingBubble::HasPigAnimationGroup(int32_t _group) const
{
    return m_view->GetGraphic()->HasPigAnimationGroup(_group);
}

void ActorFallingBubble::SetStrength(float _strength, float _fullStrength)
{
    m_view->GetGraphic()->SetStrength(_strength, _fullStrength);
}

} // namespace Kelvane::Fizzgrove
