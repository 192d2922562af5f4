/*
 * Keeps the physics collider of a board bubble in step with the bubble's kind, position and on or
 * off state. The factory decides its form: a body held in m_body, or entries in m_fixtures on a
 * body shared with other actors, and the methods test m_body to tell the two apart. New colliders
 * go through SetBody or SetBodies, which copy the filter into m_savedFilter before the base class
 * takes over. SetActive and RestoreFilter read that copy later, so a collider must carry its
 * normal filter when it is handed in.
 */
#include "source/game/base/PackBubbleSimulation.h"

#include "engine/Core/Assert.h"
#include "source/game/base/Box2DCompat.h"
#include "source/game/base/IPackColliderFactory.h"
#include "source/game/base/PhysicsWorld.h"

namespace Kelvane::Fizzgrove {

using Engine::Vec2;

namespace {

constexpr const char* kSource = "Game/PackBubbleSimulation";

// Kind 21 gives shape 5, for example. The two circles count as different shapes, so going from a
// plain kind to kind 23 rebuilds the collider.
int32_t ShapeForKind(int32_t _kind)
{
    if (_kind == 20)
        return PackBubbleSimulation::kShapeEmpty;
    if (_kind == 21)
        return PackBubbleSimulation::kShapeTriangleUp;
    if (_kind == 22)
        return PackBubbleSimulation::kShapeTriangleDown;
    if (BubbleBase::IsKindRange23To31(_kind))
        return PackBubbleSimulation::kShapeCircleAlt;
    return PackBubbleSimulation::kShapeCircle;
}

} // namespace

PackBubbleSimulation::PackBubbleSimulation(ActorPackBubble* _actor, b2World* _world, IPackColliderFactory* _factory,
                                           const Vec2& _pixels)
    : ActorSimulation(_world, nullptr)
    , m_position(_pixels)
    , m_factory(_factory)
    , m_actor(_actor)
{
    ColliderFixture* fixtures = nullptr;
    int32_t count = 0;
    // The circle matches the initial m_shape, so a first SetShapeForKind with a plain circle kind
    // builds nothing.
    b2Body* body = BuildCollider(kShapeCircle, _pixels, &fixtures, &count);
    Take(body, fixtures, count);
}

void PackBubbleSimulation::SetBody(b2World* _world, b2Body* _body)
{
    // A null body, or one without fixtures, leaves the earlier saved filter in place.
    if (_body && _body->GetFixtureList())
        m_savedFilter = _body->GetFixtureList()->GetFilterData();
    ActorSimulation::SetBody(_world, _body);
}

void PackBubbleSimulation::SetBodies(ColliderFixture* _fixtures, uint32_t _count)
{
    // Entry 0 speaks for the whole array: SetFilters later gives its filter to each entry.
    if (_count > 0)
        m_savedFilter = _fixtures[0].fixture->GetFilterData();
    ActorSimulation::SetBodies(_fixtures, _count);
}

b2Body* PackBubbleSimulation::BuildCollider(int32_t _shape, const Vec2& _pixels, ColliderFixture** _fixtures,
                                            int32_t* _count)
{
    switch (_shape) {
    case kShapeCircle: return m_factory->CreateBubbleCircle(m_actor, _pixels, _fixtures, _count);
    case kShapeEmpty: return m_factory->CreateEmptyCollider(m_actor, _pixels, _fixtures, _count);
    case kShapeTriangleUp: return m_factory->CreateTriangleUp(m_actor, _pixels, _fixtures, _count);
    case kShapeTriangleDown: return m_factory->CreateTriangleDown(m_actor, _pixels, _fixtures, _count);
    case kShapeCircleAlt: return m_factory->CreateBubbleCircleAlt(m_actor, _pixels, _fixtures, _count);
    default: KELVANE_ASSERT(false, kSource); return nullptr;
    }
}

// With neither a body nor a count above 0, nothing is taken and the present collider stays.
void PackBubbleSimulation::Take(b2Body* _body, ColliderFixture* _fixtures, int32_t _count)
{
    if (_body) {
        // An own body is held as a body; a fixture report beside it is not needed.
        delete[] _fixtures;
        SetBody(m_factory->GetB2World(), _body);
    } else if (_count > 0) {
        SetBodies(_fixtures, uint32_t(_count));
    }
}

void PackBubbleSimulation::SetShapeForKind(const BubbleBase::BubbleType& _type)
{
    const int32_t shape = ShapeForKind(_type.kind);
    if (shape == m_shape)
        return;
    ColliderFixture* fixtures = nullptr;
    int32_t count = 0;
    if (m_body) {
        const b2Body* old = m_body;
        // An own body may have drifted from m_position through its velocity, so the new one is
        // built where the old one is now.
        b2Body* body = BuildCollider(shape, m_factory->GetPhysicsWorld()->WorldToScreen(old->GetPosition()),
                                     &fixtures, &count);
        KELVANE_ASSERT(body != nullptr, kSource);
        if (body->GetType() != b2_staticBody) {
            body->SetLinearVelocity(old->GetLinearVelocity());
            body->SetAngularVelocity(old->GetAngularVelocity());
        }
        Box2DCompat::SetBodyActive(body, Box2DCompat::IsBodyActive(old));
        // Asleep also clears the new body's velocities and forces, as sleeping does.
        body->SetAwake(old->IsAwake());
        // Has to come last, because it destroys the old body that the lines above read.
        Take(body, fixtures, count);
    } else {
        b2Body* body = BuildCollider(shape, m_position, &fixtures, &count);
        Take(body, fixtures, count);
    }
    m_shape = shape;
}

void PackBubbleSimulation::SetPosition(const Vec2& _pixels, bool _force)
{
    // m_position is the last position asked for, not where a moving body is now; only _force
    // brings a drifted body back to the same spot.
    if (_pixels == m_position && !_force)
        return;
    m_position = _pixels;
    PhysicsWorld* physics = m_factory->GetPhysicsWorld();
    const b2Vec2 at = physics->ScreenToWorld(_pixels);
    if (m_body) {
        m_body->SetTransform(at, 0.0f);
        return;
    }
    if (m_count == 0)
        return;
    // With the shared body at (5, 5) and a target of (6, 7), delta is (1, 2). A shapeOffset of
    // (0.1, 0) makes the new placement (1.1, 2), while the stored offset stays (1, 2), so repeated
    // moves do not add the shape offset up.
    const b2Vec2 delta = at - m_fixtures[0].fixture->GetBody()->GetPosition();
    auto* moved = new ColliderFixture[m_count];
    for (uint32_t i = 0; i < m_count; ++i) {
        const ColliderFixture& old = m_fixtures[i];
        // Must precede MoveFixture: SetBodies below saves the filter of the first moved fixture,
        // and zeros left by SetActive(false) would otherwise become the filter to restore.
        old.fixture->SetFilterData(m_savedFilter);
        const b2Vec2 shapeOffset = ToB2(old.shapeOffset);
        moved[i] = {physics->MoveFixture(old.fixture, delta + shapeOffset, ToB2(old.offset) + shapeOffset),
                    Vec2(delta.x, delta.y), old.shapeOffset};
    }
    // Destroys the old fixtures.
    SetBodies(moved, m_count);
}

void PackBubbleSimulation::SetLinearVelocity(const Vec2& _velocity)
{
    if (!m_body || m_body->GetType() == b2_staticBody)
        return;
    const b2Vec2 velocity = ToB2(_velocity);
    // A zero velocity does not wake a sleeping body.
    if (velocity.LengthSquared() > 0.0f)
        m_body->SetAwake(true);
    m_body->SetLinearVelocity(velocity);
}

void PackBubbleSimulation::SetActive(bool _on)
{
    if (m_body) {
        Box2DCompat::SetBodyActive(m_body, _on);
        return;
    }
    // Changes a copy, so m_savedFilter still holds the normal filter for switching on again.
    b2Filter filter = m_savedFilter;
    if (!_on) {
        filter.categoryBits = 0;
        filter.maskBits = 0;
    }
    SetFilters(filter);
}

void PackBubbleSimulation::SetCollidable(bool _on)
{
    ForEachFixture([_on](b2Fixture* _fixture) {
        b2Filter filter = _fixture->GetFilterData();
        // Category and group stay as they are. Switching on sets the fixed mask 0xEFF5, all 16
        // bits but 0x0002, 0x0008 and 0x1000, not the saved mask.
        filter.maskBits = _on ? kCollidableMask : 0;
        _fixture->SetFilterData(filter);
    });
}

void PackBubbleSimulation::RestoreFilter()
{
    SetFilters(m_savedFilter);
}

void PackBubbleSimulation::SetFilters(const b2Filter& _filter)
{
    ForEachFixture([&_filter](b2Fixture* _fixture) { _fixture->SetFilterData(_filter); });
}

template <typename F>
void PackBubbleSimulation::ForEachFixture(F _change)
{
    // An own body without fixtures gets no call.
    if (m_body) {
        if (b2Fixture* first = m_body->GetFixtureList())
            _change(first);
        return;
    }
    for (uint32_t i = 0; i < m_count; ++i)
        _change(m_fixtures[i].fixture);
}

} // namespace Kelvane::Fizzgrove
