/*
 * Moves a launched bubble along traced rays instead of letting Box2D fly it, and turns what the
 * rays meet into calls on IShotCollidedCB. Until the shot is finished, Update plans a segment if
 * there is none, advances m_progress along it, ends it at full progress and then traces again in
 * case the way ahead has changed. EndSegment hands the shot to the actor it hit, whose visitor
 * call can come back to the ShouldCollide and OnCollide overloads here. An empty m_segment is the
 * signal to plan anew, so code that moves m_start or turns m_direction must also clear it and
 * m_progress.
 */
#include "source/game/actors/ActorShot.h"

#include "engine/Core/Log.h"
#include "source/game/base/Box2DCompat.h"
#include "source/game/base/GameHelper.h"
#include "source/game/actors/ActorBucket.h"
#include "source/game/actors/ActorCeiling.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/ActorWall.h"
#include "source/game/actors/IShotCollidedCB.h"
#include "source/game/effects/ShotTrail.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Vec2;

constexpr float kStuckTolerancePixels = 2.0f;
constexpr uint32_t kBucketDoneMs = 100;
// In stuck mode the outer circle meets everything but the board, falling
// bubbles and other stuck shots, shot cores and the ceiling's main box.
constexpr uint16_t kStuckCategory = 0x0004;
// The cleared bits are 0x0002, 0x0004, 0x0008 and 0x0040. The second is kStuckCategory itself, so
// two shots with this filter ignore each other.
constexpr uint16_t kStuckMask = 0xFFB1;
constexpr uint64_t kDeflectingFlags = 0x400;
// Reverses the sideways speed and keeps 60 percent of it: 5 becomes -3.
constexpr float kDeflectBounce = -0.6f;
constexpr float kBorderDamping = 0.4f;

IActor* ActorOf(b2Fixture* _fixture)
{
    // The cast is unchecked, so the user data of a fixture that a ray can hit must be an IActor or
    // null.
    return _fixture != nullptr ? static_cast<IActor*>(Box2DCompat::GetUserData(_fixture)) : nullptr;
}

} // namespace

ActorShot::ActorShot(const Vec2& _launchPixels, IShotCollidedCB* _callback, bool _counted, bool _spinLevel,
                     PhysicsWorld* _physics, const Vec2& _directionPixels, const BubbleBase::BubbleType& _bubble)
    : m_callback(_callback)
    , m_physics(_physics)
    , m_counted(_counted)
    , m_spinLevel(_spinLevel)
    , m_start(ToVec2(_physics->ScreenToWorld(_launchPixels)))
    , m_bubble(_bubble)
    , m_direction(ToVec2(_physics->ScreenToWorldVector(_directionPixels)))
{
    // The launch point is the far end of the first stretch, so one added point is enough for a
    // landing cell search.
    m_path.push_front(m_start);
}

Vec2 ActorShot::GetPosition() const
{
    return m_start + (m_target - m_start) * m_progress;
}

bool ActorShot::AddHitCell(int32_t _cell)
{
    if (m_hitCellCount >= kMaxHitCells) {
        Engine::LogError(("shot: hit cell " + std::to_string(_cell) + " refused, already " +
                          std::to_string(kMaxHitCells) + " cells handled")
                             .c_str());
        return false;
    }
    m_hitCells[m_hitCellCount++] = _cell;
    return true;
}

Vec2 ActorShot::GetFlightDirection() const
{
    // Before the first contact the path has a single point and the launch direction stands in. A
    // zero vector comes back as it is, without a division by zero.
    const Vec2 metres = m_path.size() >= 2 ? m_path[0] - m_path[1] : m_direction;
    const Vec2 screen = m_physics->WorldToScreenVector(ToB2(metres));
    const float length = screen.Length();
    return length > 0.0f ? screen / length : screen;
}

void ActorShot::Finish()
{
    m_view->Hide();
    m_finished = true;
}

b2Body* ActorShot::Body() const
{
    return m_simulation != nullptr ? m_simulation->GetBody() : nullptr;
}

RayCastResult ActorShot::Trace(bool* _hit) const
{
    // The ray starts at m_start, not at the current position, so a trace repeated in mid-segment
    // can be compared with the stored one.
    const auto ray = GameHelper::TraceShot(m_direction, *m_physics, m_start, m_bubble.kind, m_callback->IsSpinLevel(),
                                           m_callback->GetBoardMode() != 0, m_ignoredFixtures, 1.0f);
    *_hit = ray->HasHit();
    return ray->GetResult();
}

void ActorShot::PlanSegment()
{
    bool hit = false;
    const RayCastResult result = Trace(&hit);
    // A shot that goes on runs to hitPoint, where EndSegment also starts the next segment, so the
    // two join without a jump. One that may stop here runs to innerHitPoint instead.
    if (hit)
        m_target = result.reflects || IsPowerShot() ? result.hitPoint : result.innerHitPoint;
    m_segment = result;
}

void ActorShot::Update(float _dtMs)
{
    m_handledBubbles.clear();
    if (m_finished) {
        // The body goes on the Update after finishing, so the handler that finished the shot can
        // still use it for the rest of its call.
        delete m_simulation;
        m_simulation = nullptr;
        m_view->Update(_dtMs);
        if (m_view->GetTrail() == nullptr || !m_view->GetTrail()->IsActive())
            Dispose();
        return;
    }
    if (!m_segment)
        PlanSegment();
    // A zero-length segment is already run.
    const float length = (m_target - m_start).Length();
    // A 16 ms step covers 0.72 m, which is 0.1 of a 7.2 m segment. The clamp drops any distance
    // left over at the end, so a bounce never carries the shot past its target.
    m_progress = length > 0.0f ? std::min(m_progress + kSpeedMetresPerMs * _dtMs / length, 1.0f) : 1.0f;
    const Vec2 position = GetPosition();
    if (b2Body* body = Body())
        body->SetTransform(ToB2(position), body->GetAngle());
    const Vec2 screen = m_physics->WorldToScreenCentred(ToB2(position));
    m_view->SetPosition(screen);
    m_view->Update(_dtMs);
    if (m_progress >= 1.0f && m_segment)
        EndSegment();
    CheckStuck(screen.y, _dtMs);
    if (m_inBucket) {
        // The fraction of a millisecond is dropped: steps of 16.7 ms count as 16, and the seventh
        // reaches 100. From then on OnShotDone is called on each Update until the shot is
        // finished.
        m_bucketTimer += uint32_t(_dtMs);
        if (m_bucketTimer >= kBucketDoneMs)
            m_callback->OnShotDone(this);
    }
    Revalidate();
}

void ActorShot::EndSegment()
{
    // A copy, because m_segment is reset below while its values are still needed.
    const RayCastResult segment = *m_segment;
    m_ignoredFixtures.clear();
    // The surface just met is handed to the next traces as ignored, since the next segment starts
    // right on it.
    m_ignoredFixtures.push_back(segment.hitFixture);
    IActor* other = ActorOf(segment.hitFixture);
    const uint16_t category = segment.hitFixture != nullptr ? segment.hitFixture->GetFilterData().categoryBits : 0;
    const b2Vec2 point = ToB2(m_target);
    const b2Vec2 direction = ToB2(m_direction);
    if (segment.reflects) {
        if (segment.hitKind == RayCastResult::eHitKind_Bucket && other != nullptr)
            other->Collide(*this);
        else if (segment.hitKind == RayCastResult::eHitKind_Wall && other != nullptr)
            other->ShouldCollide(*this, 0, category, &point, &direction);
        else
            AddPathPoint(m_target);
        m_start = segment.hitPoint;
        m_progress = 0.0f;
        // A bucket only turns the vertical direction round and keeps the sideways part; other
        // surfaces use the reflection found by the trace.
        if (segment.hitKind == RayCastResult::eHitKind_Bucket)
            m_direction.y = -m_direction.y;
        else
            m_direction = segment.reflected;
        m_segment.reset();
        return;
    }
    if (other != nullptr) {
        switch (segment.hitKind) {
        case RayCastResult::eHitKind_Special:
        case RayCastResult::eHitKind_Piece:
            other->ShouldCollide(*this, 0, category, &point, &direction);
            break;
        case RayCastResult::eHitKind_Bucket:
            other->Collide(*this);
            break;
        default:
            break;
        }
    }
    // A power shot goes on from here in the same direction. Any other shot keeps its segment at
    // full progress, so if no handler finished it, the next Update ends the same segment again.
    if (IsPowerShot()) {
        m_start = m_target;
        m_progress = 0.0f;
        m_segment.reset();
    }
}

void ActorShot::AddPathPoint(const Vec2& _point)
{
    // Handlers may report the same contact repeatedly; skipping an equal point keeps zero-length
    // stretches out of the path and leaves the landing cell as it was.
    if (m_finished || (!m_path.empty() && m_path.front() == _point))
        return;
    m_path.push_front(_point);
    m_landingCell = 0;
    // Searches from the newest stretch back towards the launch, so the free cell nearest the
    // contact wins. The landing cell stays 0 if no stretch has one.
    for (size_t i = 0; i + 1 < m_path.size(); ++i) {
        int32_t cell = 0;
        if (m_callback->FindFreeCellOnSegment(m_physics->WorldToScreen(ToB2(m_path[i])),
                                              m_physics->WorldToScreen(ToB2(m_path[i + 1])), &cell)) {
            m_landingCell = cell;
            return;
        }
    }
}

void ActorShot::CheckStuck(float _screenY, float _dtMs)
{
    // Only vertical movement counts as progress, so a shot bouncing level between the walls
    // becomes stuck as well. With steps of 16 ms that takes 501 updates in place, as 8000 itself
    // is not enough.
    if (std::fabs(_screenY - float(m_stuckRefY)) > kStuckTolerancePixels) {
        m_stuckRefY = int16_t(_screenY);
        m_stuckTimer = 0.0f;
        return;
    }
    m_stuckTimer += _dtMs;
    if (m_stuckTimer > kStuckMs && !m_stuck)
        EnterStuckMode();
}

void ActorShot::EnterStuckMode()
{
    m_stuck = true;
    b2Body* body = Body();
    if (body == nullptr)
        return;
    // Box2D lists the newest fixture first: the outer circle.
    b2Fixture* outer = body->GetFixtureList();
    b2Filter filter = outer->GetFilterData();
    filter.categoryBits = kStuckCategory;
    filter.maskBits = kStuckMask;
    outer->SetFilterData(filter);
    // Box2D skips contacts in which neither body is awake, so a sleeping shot would miss the
    // contacts the new filter allows.
    body->SetSleepingAllowed(false);
    body->SetAwake(true);
}

void ActorShot::Revalidate()
{
    if (!m_segment || m_progress >= 1.0f)
        return;
    bool hit = false;
    const RayCastResult fresh = Trace(&hit);
    // One equal coordinate is enough to keep the segment, as long as the ray still meets the same
    // fixture.
    if (hit && fresh.hitFixture == m_segment->hitFixture &&
        (fresh.contactPoint.x == m_segment->contactPoint.x || fresh.contactPoint.y == m_segment->contactPoint.y))
        return;
    // GetPosition reads m_progress and the old m_start, so the order of these two lines matters.
    m_start = GetPosition();
    m_progress = 0.0f;
    m_segment.reset();
}

void ActorShot::ShowAtBody()
{
    if (b2Body* body = Body())
        m_view->SetPosition(m_physics->WorldToScreen(body->GetPosition()));
}

void ActorShot::Fall(float _damping)
{
    b2Body* body = Body();
    if (body == nullptr)
        return;
    body->SetGravityScale(1.0f);
    // Zero means that the body keeps the damping it already has.
    if (_damping > 0.0f)
        body->SetLinearDamping(_damping);
}

bool ActorShot::ShouldCollide(ActorWall* _wall, int32_t, uint16_t, const b2Vec2*, const b2Vec2*)
{
    AddPathPoint(m_target);
    if (m_finished)
        return false;
    return m_callback->OnShotHitWall(this, _wall);
}

bool ActorShot::ShouldCollide(ActorCeiling* _ceiling, int32_t, uint16_t, const b2Vec2*, const b2Vec2*)
{
    AddPathPoint(m_target);
    // On a spin level the ceiling only bounces the shot, so this comes before anything that would
    // finish it.
    if (m_spinLevel)
        return m_callback->OnShotBounced(this, _ceiling);
    if (m_finished)
        return false;
    // Must come before the cell test, which reads the view's position.
    ShowAtBody();
    bool attach = !m_callback->IsCellFreeAt(GetVisualPosition()) || BubbleBase::IsKind40Or62Or63(m_bubble.kind) ||
                  // Kinds that always attach at the ceiling.
                  BubbleBase::IsOneOf(m_bubble.kind, {4, 7, 34, 41, 42, 48, 49, 53, 55, 56, 57, 59, 70});
    if (!attach)
        attach = m_callback->CanAttachAt(this);
    // The callback still sees an unfinished shot; afterwards it is finished whether it attached or
    // not.
    m_callback->OnShotLanded(this, _ceiling, attach);
    m_finished = true;
    return attach;
}

bool ActorShot::ShouldCollide(ActorPackBubble* _bubble, int32_t, uint16_t, const b2Vec2* _point,
                              const b2Vec2* _normal)
{
    if (BubbleBase::IsKind21Or22(_bubble->GetType().kind) && BubbleBase::IsNotKind6Or7(m_bubble.kind)) {
        AddPathPoint(m_target);
        m_callback->OnShotHitPiece(this, _bubble, _point, _normal);
        return true;
    }
    // The list is emptied by each Update, so a bubble is handled once per step even if several
    // contacts report it.
    if (m_finished || std::find(m_handledBubbles.begin(), m_handledBubbles.end(), _bubble) != m_handledBubbles.end())
        return false;
    AddPathPoint(m_target);
    // An exact comparison, not a bit test: flags of 0x401 do not deflect. The throw itself follows
    // in OnCollide, under the same conditions.
    if (_bubble->GetType().flags == kDeflectingFlags && !IsPowerShot() && m_counted) {
        Fall(0.0f);
        return true;
    }
    ShowAtBody();
    const bool stops = m_callback->OnShotHitBubble(this, _bubble, _point, _normal);
    m_handledBubbles.push_back(_bubble);
    if (stops && !IsPowerShot()) {
        m_finished = true;
        return true;
    }
    return false;
}

void ActorShot::OnCollide(ActorPackBubble* _bubble)
{
    if (_bubble->GetType().flags != kDeflectingFlags || IsPowerShot() || !m_counted)
        return;
    m_callback->OnShotDeflected(this, _bubble);
    Fall(0.0f);
    if (b2Body* body = Body()) {
        const b2Vec2 velocity = body->GetLinearVelocity();
        const b2Vec2 thrown(kDeflectBounce * velocity.x, velocity.y);
        body->SetLinearVelocity(thrown);
        if (thrown.x != 0.0f || thrown.y != 0.0f)
            body->SetAwake(true);
    }
}

void ActorShot::OnCollide(ActorBucket* _bucket)
{
    if (m_inBucket)
        return;
    if (!_bucket->GetModel()->IsBouncing())
        m_callback->OnShotDone(this);
    m_inBucket = true;
    m_bucketTimer = 0;
}

void ActorShot::OnCollide(ActorBucketBorder* /*_border*/)
{
    AddPathPoint(m_target);
    Fall(kBorderDamping);
    m_fallen = true;
}

void ActorShot::OnCollide(ActorFallingBubble* _bubble)
{
    Fall(0.0f);
    m_fallen = true;
    _bubble->ArmBomb(false);
}

bool ActorShot::ShouldCollide(ActorFallingBubble* _bubble, int32_t, uint16_t, const b2Vec2*, const b2Vec2*)
{
    AddPathPoint(m_target);
    // A power shot removes bombs on its way and passes through falling bubbles without a
    // collision.
    if (IsPowerShot()) {
        _bubble->DisposeIfBomb();
        return false;
    }
    return GameHelper::IsFallingBubbleShootable(_bubble->GetSimulation()->GetBody());
}

} // namespace Kelvane::Fizzgrove
