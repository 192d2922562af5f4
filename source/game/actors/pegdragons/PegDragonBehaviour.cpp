/*
 * Steers one dragon as a state machine that Update advances. Public calls pick a state and a
 * destination, FlyTo turns the destination into a path, Update copies the path's position and
 * facing out, and Arrive decides what follows when the path ends. ReleaseTarget falls back to
 * hovering and drops the path, so a new state is set after it. A disposed target is only noted by
 * its signal and forgotten later.
 */
#include "source/game/actors/pegdragons/PegDragonBehaviour.h"

#include "engine/Core/Random.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/actors/pegdragons/PegPathFollower.h"
#include "source/game/actors/pegdragons/WayPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Kelvane::Fizzgrove {

using Engine::Vec2;

namespace {

constexpr float kBend = 1000.0f;
constexpr float kLowestCatchY = 600.0f;
constexpr int32_t kCatchYRange = 200;
constexpr int32_t kCatchesPerTarget = 5;
constexpr float kTargetCooldownMs = 500.0f;
constexpr float kGiveUpMs = 10000.0f;
constexpr float kSlowFallSpeed = 0.6f;
constexpr float kRepathDistance = 100.0f;
constexpr float kArrivedDistanceSquared = 100.0f;
constexpr float kHoverStep = 0.01f;
constexpr float kHoverRestSquared = 0.1f;
constexpr int32_t kMarginDelayExpired = 16;
constexpr int32_t kMarginFalling = 29;
constexpr float kGravity = 16.0f;
constexpr float kDesignWidth = 640.0f;

// Random offset of 20 to 60 pixels either way.
float RandomOffset()
{
    // The draw is scaled to -40 to 40, then pushed 20 outwards so that no offset is near 0: a draw
    // of 150 gives 20 and returns 40, a draw of 50 returns -40.
    const float d = 40.0f * float(Engine::RandomRange(0, 201) - 100) / 100.0f;
    return d >= 0.0f ? d + 20.0f : d - 20.0f;
}

} // namespace

PegDragonBehaviour::PegDragonBehaviour(IWayPointProvider* _wayPoints, int32_t _index)
    : m_wayPoints(_wayPoints), m_homeWayPoint(_index), m_currentWayPoint(_index)
{
}

PegDragonBehaviour::~PegDragonBehaviour() = default;

Vec2 PegDragonBehaviour::SidePoint(int32_t _side)
{
    if (_side == 0)
        return Vec2(-200.0f, 600.0f);
    if (_side == 1)
        return Vec2(kDesignWidth + 200.0f, 600.0f);
    return Vec2(320.0f, 520.0f);
}

Vec2 PegDragonBehaviour::RandomPointNear(const Vec2& _point)
{
    const float dx = RandomOffset();
    const float dy = RandomOffset();
    return Vec2(std::max(std::min(_point.x + dx, 620.0f), 20.0f), std::max(std::min(_point.y + dy, 1040.0f), 400.0f));
}

// Works out the sideways travel as a straight line and folds it back between the mirrors, so
// bounces need no stepping. _point is written only on success.
bool PegDragonBehaviour::PredictCatchPoint(b2Body* _body, const PhysicsWorld& _world, float _catchY, int32_t _margin,
                                           Vec2* _point)
{
    const uint32_t packed = _world.WorldToScreenPacked(_body->GetPosition());
    const int32_t x = int16_t(packed & 0xFFFF);
    const int32_t y = int16_t(packed >> 16);
    const float gap = float(y + _margin) - _catchY;
    if (gap >= 0.0f)
        return false;
    // Between mirrors closer than the bubble's size there is no room to fold into.
    const int32_t span = int32_t(kDesignWidth - 2.0f * float(_margin));
    if (span <= 0)
        return false;
    const float h = -gap / PhysicsWorld::kPixelsPerMetre;
    const b2Vec2 v = _body->GetLinearVelocity();
    // Positive root of h + v.y * t - kGravity * t * t / 2 = 0, world y pointing up: from rest 8 m
    // above the line it gives sqrt(256) / 16 = 1 second.
    const float t = (v.y + std::sqrt(v.y * v.y + 2.0f * kGravity * h)) / kGravity;
    const int64_t travelled = int64_t(x) + int64_t(v.x * t * PhysicsWorld::kPixelsPerMetre) - _margin;
    // Travel is measured from the left mirror and repeats every two spans. With margin 29 the span
    // is 582: x 600 moving 100 right gives 671, folds to 1164 - 671 = 493 and lands at x 522.
    int64_t folded = std::llabs(travelled) % (2 * int64_t(span));
    if (folded > span)
        folded = 2 * int64_t(span) - folded;
    *_point = Vec2(float(folded + _margin), _catchY);
    return true;
}

void PegDragonBehaviour::SetState(int32_t _state)
{
    if (_state != m_state)
        m_stateTimeMs = 0.0f;
    m_state = _state;
}

// Ends the entering phase together with the path. Without a path m_entering is left alone, which
// Enter needs: it raises the flag before its own calls lead here.
void PegDragonBehaviour::DropPath()
{
    if (m_path == nullptr)
        return;
    m_path.reset();
    m_entering = false;
}

void PegDragonBehaviour::DrawCatchY()
{
    m_catchY = kLowestCatchY + float(Engine::RandomRange(0, kCatchYRange));
}

void PegDragonBehaviour::GoIdle()
{
    if (m_state == kHovering)
        return;
    SetState(kHovering);
    m_idleCountdown = float(30 + Engine::RandomRange(0, 41));
}

void PegDragonBehaviour::Enter(const Vec2& _entry)
{
    if (m_state == kOutOfLevel) {
        m_currentWayPoint = m_homeWayPoint;
        DropPath();
        m_position = m_hoverTarget = _entry;
    }
    m_entering = true;
    SetState(kHovering);
    ReleaseTarget();
    ReleaseWayPoint();
    SetState(kFlyingToWayPoint);
    GoToWayPoint(-1);
}

void PegDragonBehaviour::Exit(int32_t _side)
{
    ReleaseTarget();
    DropPath();
    m_path = std::make_unique<PegPathFollower>(true, m_position, SidePoint(_side), m_speed, kBend);
    ReleaseWayPoint();
    m_currentWayPoint = m_homeWayPoint;
    SetState(kFlyingOut);
    m_exiting = true;
}

void PegDragonBehaviour::Update(float _dtMs)
{
    m_ageMs += _dtMs;
    if (m_state == kOutOfLevel)
        return;
    // The pointer is only compared, as the bubble may no longer exist. A chasing dragon's idle
    // countdown is 0, so it leaves for a way point once no path is left.
    if (m_disposedBubble != nullptr && m_disposedBubble == m_target) {
        m_target = nullptr;
        SetState(kHovering);
    }
    m_disposedBubble = nullptr;

    if (m_path != nullptr) {
        m_path->Update(_dtMs);
        m_facing = m_path->GetFacing().x;
        m_position = m_path->GetPosition();
        if (m_path->IsFinished()) {
            m_exiting = false;
            // The finished path goes before Arrive, which may start a new one that must not be
            // dropped.
            DropPath();
            m_hoverTarget = RandomPointNear(m_position);
            Arrive();
            return;
        }
    }

    if (m_state == kHovering && m_path == nullptr) {
        m_idleCountdown = std::max(m_idleCountdown - _dtMs / 100.0f, 0.0f);
        if (m_idleCountdown <= 0.0f) {
            ReleaseTarget();
            ReleaseWayPoint();
            SetState(kFlyingToWayPoint);
            GoToWayPoint(-1);
            return;
        }
        // Each Update covers a hundredth of the way left. A step under about 0.32 pixels, some 32
        // pixels short of the point, already draws the next point, so the drift does not stop.
        const Vec2 step = (m_hoverTarget - m_position) * kHoverStep;
        m_position += step;
        if (step.LengthSquared() < kHoverRestSquared) {
            m_hoverTarget = RandomPointNear(m_position);
            m_facing = float(Engine::RandomRange(-1, 1));
        }
    } else if (m_state == kChasing && m_target != nullptr) {
        m_stateTimeMs += _dtMs;
        const int32_t margin = m_target->IsDelayExpired() ? kMarginDelayExpired : kMarginFalling;
        b2Body* body = m_target->GetSimulation()->GetBody();
        Vec2 point;
        // GoIdle keeps m_target, so if the manager hands the same bubble back, its catch count and
        // height carry on.
        if (!PredictCatchPoint(body, *m_target->GetPhysicsWorld(), m_catchY, margin, &point)) {
            GoIdle();
            return;
        }
        // A bubble hardly moving up or down halves the time left to the limit: from 0 the clock
        // goes to about 5000, 7500, 8750. Arrive acts on the limit.
        if (std::fabs(body->GetLinearVelocity().y) < kSlowFallSpeed)
            m_stateTimeMs += (kGiveUpMs - m_stateTimeMs) * 0.5f;
        if (m_path != nullptr) {
            if (m_path->GetEnd().Distance(point) > kRepathDistance) {
                ReleaseWayPoint();
                FlyTo(point);
            }
        } else {
            ReleaseWayPoint();
            FlyTo(point);
            Arrive();
        }
    }
}

void PegDragonBehaviour::Arrive()
{
    switch (m_state) {
    case kFlyingToWayPoint:
        GoIdle();
        break;
    case kChasing:
        // Before the limit the dragon stays in the chase, and the next Update predicts again from
        // its new position.
        if (m_stateTimeMs >= kGiveUpMs) {
            ReleaseTarget();
            ReleaseWayPoint();
            SetState(kFlyingToWayPoint);
            GoToWayPoint(-1);
        }
        break;
    case kFlyingOut:
        SetState(kOutOfLevel);
        break;
    default:
        break;
    }
}

// _bubble must not be null. Handing over the current target again keeps its height and count and
// restarts the chase clock; another bubble goes through ReleaseTarget, which also restarts the 500
// ms pause.
void PegDragonBehaviour::SetTarget(ActorFallingBubble* _bubble)
{
    if (m_entering || m_ageMs < kTargetCooldownMs)
        return;
    if (_bubble != m_target) {
        DrawCatchY();
        m_catchCount = 0;
        ReleaseTarget();
        m_target = _bubble;
        m_target->GetDisposedSignal().Connect({this, &PegDragonBehaviour::OnTargetDisposed});
    }
    SetState(kChasing);
    m_idleCountdown = 0.0f;
    m_stateTimeMs = 0.0f;
}

void PegDragonBehaviour::OnTargetDisposed(IActor* _actor)
{
    m_disposedBubble = static_cast<ActorFallingBubble*>(_actor);
}

void PegDragonBehaviour::MoveOnFromFirstWayPoint()
{
    if ((m_state != kHovering && m_state != kFlyingToWayPoint) || m_currentWayPoint != 0)
        return;
    ReleaseTarget();
    ReleaseWayPoint();
    SetState(kFlyingToWayPoint);
    GoToWayPoint(-1);
}

void PegDragonBehaviour::OnBubbleCaught(ActorFallingBubble* _bubble)
{
    if (_bubble != m_target)
        return;
    DrawCatchY();
    if (++m_catchCount >= kCatchesPerTarget)
        ReleaseTarget();
}

// Also works without a target: the dragon ends up hovering with no path and both clocks at 0.
void PegDragonBehaviour::ReleaseTarget()
{
    // A disposed target may be gone already: it is forgotten without a word to its signal.
    if (m_disposedBubble != nullptr && m_disposedBubble == m_target)
        m_target = nullptr;
    m_disposedBubble = nullptr;
    if (m_target != nullptr)
        m_target->GetDisposedSignal().Disconnect({this, &PegDragonBehaviour::OnTargetDisposed});
    m_target = nullptr;
    SetState(kHovering);
    DropPath();
    m_stateTimeMs = 0.0f;
    m_ageMs = 0.0f;
}

void PegDragonBehaviour::ReleaseWayPoint()
{
    if (m_claimedWayPoint == nullptr)
        return;
    m_claimedWayPoint->Release(m_claimedPoint);
    m_claimedWayPoint = nullptr;
}

// Callers release the old way point first, since a claim overwritten here could no longer be given
// back.
void PegDragonBehaviour::GoToWayPoint(int32_t _index)
{
    m_currentWayPoint = _index == -1 ? m_wayPoints->GetNextWayPoint(m_currentWayPoint) : _index;
    std::vector<WayPoint*>& wayPoints = m_wayPoints->GetWayPoints();
    if (m_currentWayPoint < 0 || size_t(m_currentWayPoint) >= wayPoints.size()) {
        GoIdle();
        return;
    }
    WayPoint* wayPoint = wayPoints[size_t(m_currentWayPoint)];
    m_claimedPoint = wayPoint->Claim();
    FlyTo(m_claimedPoint);
    m_claimedWayPoint = wayPoint;
}

void PegDragonBehaviour::FlyTo(const Vec2& _point)
{
    DropPath();
    if (m_position.DistanceSquared(_point) < kArrivedDistanceSquared) {
        GoIdle();
    } else if (m_state == kChasing) {
        m_path = std::make_unique<PegPathFollower>(true, Vec2(), m_position, _point, m_speed, kBend);
    } else {
        m_path = std::make_unique<PegPathFollower>(true, m_position, _point, m_speed, kBend);
    }
    // Runs after GoIdle as well, so a dragon already within 10 pixels of its point moves on at the
    // next Update.
    m_idleCountdown = 0.0f;
}

} // namespace Kelvane::Fizzgrove
