/*
 * Finds what a moving circle touches first along a ray. Box2D's ray query hands fixtures to
 * ReportFixture, which sorts them by shape and category; the chosen Report method then repeats the
 * test as a sweep with a radius, because the ray itself has no width. A hit that passes IsNearer
 * goes through Take, which stores the shared fields, and the method fills in the rest of m_result.
 * Fixture geometry is used in world metres, so origin and radii must be in metres too.
 */
#include "source/game/base/RayCast.h"

#include "source/game/base/GameHelper.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/base/ActorPackBubble.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Vec2;

// Shorter direction vectors stay as given.
constexpr float kMinDirectionLength = 1.1920929e-7f;
// Boss parts, which boosted shots pass through.
constexpr int32_t kBossKindA = 19;
constexpr int32_t kBossKindB = 67;

// The foot of the perpendicular on the line through _a and _b, not clamped to the segment: for (5,
// 2) on (0, 0)-(4, 0) the factor is 20 / 16 = 1.25, giving (5, 0). A segment of no length yields
// _a instead of dividing by zero.
Vec2 Project(const Vec2& _point, const Vec2& _a, const Vec2& _b)
{
    const Vec2 edge = _b - _a;
    const float lengthSquared = edge.LengthSquared();
    if (lengthSquared <= 0.0f)
        return _a;
    return _a + edge * ((_point - _a).Dot(edge) / lengthSquared);
}

// A zero vector comes back unchanged, which avoids a division by zero.
Vec2 Normalised(const Vec2& _v)
{
    const float length = _v.Length();
    return length > 0.0f ? _v / length : _v;
}

} // namespace

RayCast::RayCast(const Vec2& _origin, const Vec2& _direction, bool _boostShot, bool _useInnerForSpecial,
                 bool _passSpecial, float _radius, float _innerRadius)
    : m_radius(_radius)
    , m_innerRadius(_innerRadius)
    , m_boostShot(_boostShot)
    , m_useInnerForSpecial(_useInnerForSpecial)
    , m_passSpecial(_passSpecial)
    , m_origin(_origin)
    , m_direction(_direction.Length() < kMinDirectionLength ? _direction : _direction.GetNormalised())
{
}

bool RayCast::IsHandled(b2Fixture* _fixture) const
{
    return std::find(m_handled.begin(), m_handled.end(), _fixture) != m_handled.end();
}

// Replaces the best hit so far. The caller must then set the points, reflects and hitKind, or
// those of an earlier hit would remain.
void RayCast::Take(b2Fixture* _fixture, float _fraction, float _distance, const Vec2& _normal)
{
    m_hasHit = true;
    m_bestDistance = _distance;
    m_clipFraction = _fraction;
    m_result.hitFixture = _fixture;
    m_result.hitFraction = _fraction;
    m_result.hitDistance = _distance;
    m_result.normal = _normal;
    // Mirrors the direction about a unit normal: (0.6, -0.8) on (0, 1) has dot product -0.8 and
    // becomes (0.6, 0.8). It is computed even when reflects ends up false.
    m_result.reflected = m_direction - _normal * (2.0f * m_direction.Dot(_normal));
}

float RayCast::ReportFixture(b2Fixture* _fixture, const b2Vec2& /*_point*/, const b2Vec2& _normal, float _fraction)
{
    if (IsHandled(_fixture))
        return m_clipFraction;
    // Marked before any test, so a rejected fixture is not examined again either.
    m_handled.push_back(_fixture);
    const uint16_t category = _fixture->GetFilterData().categoryBits;
    switch (_fixture->GetType()) {
    case b2Shape::e_polygon:
        if (category == PhysicsWorld::kCategoryBoardBubble || category == PhysicsWorld::kCategoryCeiling ||
            category == PhysicsWorld::kCategoryBucket || category == PhysicsWorld::kCategoryTriangle)
            ReportPolygon(_fixture, category, _fraction);
        break;
    case b2Shape::e_circle:
        ReportCircle(_fixture, category, _fraction);
        break;
    case b2Shape::e_edge:
        if (category == PhysicsWorld::kCategoryWall)
            ReportWall(_fixture, _normal, _fraction);
        break;
    default:
        break;
    }
    // Box2D clips the ray to the returned fraction. A rejected fixture returns the old value and
    // so leaves the ray's length alone.
    return m_clipFraction;
}

// Sweeps the circle against each edge facing the motion. Take updates the best distance inside the
// loop, so a later edge wins only if it is nearer.
void RayCast::ReportPolygon(b2Fixture* _fixture, uint16_t _category, float _fraction)
{
    const auto* polygon = static_cast<const b2PolygonShape*>(_fixture->GetShape());
    const b2Transform& transform = _fixture->GetBody()->GetTransform();
    const bool special = _category == PhysicsWorld::kCategoryCeiling;
    for (int32_t i = 0; i < polygon->m_count; ++i) {
        const Vec2 a = ToVec2(b2Mul(transform, polygon->m_vertices[i]));
        const Vec2 b = ToVec2(b2Mul(transform, polygon->m_vertices[(i + 1) % polygon->m_count]));
        const Vec2 edgeNormal = ToVec2(b2Mul(transform.q, polygon->m_normals[i]));
        if (m_direction.Dot(edgeNormal) > 0.0f)
            continue;
        const GameHelper::SweepHit hit = GameHelper::SweepCircleAgainstSegment(m_origin, m_direction, m_radius, a, b);
        if (!hit.hit || !IsNearer(hit.distance))
            continue;
        // Stays at its default unless the inner sweep runs; innerHitPoint then falls back to
        // hitPoint.
        GameHelper::SweepHit inner;
        if (special && m_useInnerForSpecial)
            inner = GameHelper::SweepCircleAgainstSegment(m_origin, m_direction, m_innerRadius, a, b);
        const Vec2 hitPoint = m_origin + m_direction * hit.distance;
        // At a corner the normal runs from the vertex to the circle's centre: a centre at (3, 4)
        // from the vertex gives (0.6, 0.8).
        Vec2 normal = edgeNormal;
        if (hit.contact == GameHelper::eSweepContact_FirstEnd)
            normal = Normalised(hitPoint - a);
        else if (hit.contact == GameHelper::eSweepContact_SecondEnd)
            normal = Normalised(hitPoint - b);
        Take(_fixture, _fraction, hit.distance, normal);
        m_result.hitPoint = hitPoint;
        m_result.innerHitPoint = inner.hit ? m_origin + m_direction * inner.distance : hitPoint;
        m_result.contactPoint = Project(hitPoint, a, b);
        switch (_category) {
        case PhysicsWorld::kCategoryCeiling:
            m_result.reflects = m_passSpecial;
            m_result.hitKind = RayCastResult::eHitKind_Special;
            break;
        case PhysicsWorld::kCategoryTriangle:
            m_result.reflects = !m_boostShot;
            m_result.hitKind = RayCastResult::eHitKind_Piece;
            break;
        case PhysicsWorld::kCategoryBucket:
            m_result.reflects = !m_boostShot;
            m_result.hitKind = RayCastResult::eHitKind_Bucket;
            break;
        default:
            m_result.reflects = false;
            m_result.hitKind = RayCastResult::eHitKind_BoardPolygon;
            break;
        }
    }
}

void RayCast::ReportCircle(b2Fixture* _fixture, uint16_t _category, float _fraction)
{
    if (_category == PhysicsWorld::kCategoryBoardBubble) {
        // Board colliders carry their bubble.
        const auto* bubble = static_cast<const ActorPackBubble*>(Box2DCompat::GetUserData(_fixture));
        // A fixture without a bubble counts as kind 0, which no boss part has, so it still stops
        // boosted shots.
        const int32_t kind = bubble != nullptr ? bubble->GetType().kind : 0;
        if (m_boostShot && (kind == kBossKindA || kind == kBossKindB))
            return;
    } else if (_category != PhysicsWorld::kCategoryTriangle) {
        return;
    }
    const auto* circle = static_cast<const b2CircleShape*>(_fixture->GetShape());
    const Vec2 centre = ToVec2(b2Mul(_fixture->GetBody()->GetTransform(), circle->m_p));
    const GameHelper::SweepHit hit =
        GameHelper::SweepCircleAgainstCircle(m_origin, m_direction, m_radius, centre, circle->m_radius, false);
    if (!hit.hit || !IsNearer(hit.distance))
        return;
    const GameHelper::SweepHit inner =
        GameHelper::SweepCircleAgainstCircle(m_origin, m_direction, m_innerRadius, centre, circle->m_radius, true);
    const Vec2 hitPoint = m_origin + m_direction * hit.distance;
    // One radius from the circle's centre towards the other: with centres (0, 0) and (3, 0) and
    // radius 1 the contact is (1, 0) and the normal (-1, 0).
    const Vec2 contact = hitPoint + Normalised(centre - hitPoint) * m_radius;
    Take(_fixture, _fraction, hit.distance, Normalised(contact - centre));
    m_result.hitPoint = hitPoint;
    // An inner sweep that misses, or whose distance is not positive, gives no usable point ahead
    // of the origin, so the outer one stands in.
    m_result.innerHitPoint = inner.hit && inner.distance > 0.0f ? m_origin + m_direction * inner.distance : hitPoint;
    m_result.contactPoint = contact;
    m_result.reflects = _category == PhysicsWorld::kCategoryTriangle && !m_boostShot;
    m_result.hitKind = RayCastResult::eHitKind_Piece;
}

// Walls are swept with the inner radius, unlike the other shapes, so both hit points are the same.
void RayCast::ReportWall(b2Fixture* _fixture, const b2Vec2& _normal, float _fraction)
{
    const auto* edge = static_cast<const b2EdgeShape*>(_fixture->GetShape());
    const Vec2 position = ToVec2(_fixture->GetBody()->GetPosition());
    // Adds only the body's position, which requires a wall body at angle 0.
    const Vec2 a = position + ToVec2(edge->m_vertex1);
    const Vec2 b = position + ToVec2(edge->m_vertex2);
    const GameHelper::SweepHit hit = GameHelper::SweepCircleAgainstSegment(m_origin, m_direction, m_innerRadius, a, b);
    if (!hit.hit || !IsNearer(hit.distance))
        return;
    const Vec2 hitPoint = m_origin + m_direction * hit.distance;
    Take(_fixture, _fraction, hit.distance, ToVec2(_normal));
    m_result.hitPoint = hitPoint;
    m_result.innerHitPoint = hitPoint;
    m_result.contactPoint = Project(hitPoint, a, b);
    m_result.reflects = true;
    m_result.hitKind = RayCastResult::eHitKind_Wall;
}

} // namespace Kelvane::Fizzgrove
