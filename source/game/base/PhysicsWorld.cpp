/*
 * Puts a Box2D world behind a pixel interface. Callers pass screen pixels with y pointing down;
 * the conversion helpers turn them into metres about the screen centre with y pointing up, and
 * turn results back. Board colliders sit on one shared kinematic anchor when the board rotates, or
 * else on bodies of their own, a choice made in PlaceBoardCollider. Falling, thrown and shot
 * bodies are dynamic and get their fixtures before their impulse, because the impulse acts on the
 * mass those fixtures give. Step advances the world and copies the rotation driver's spin to the
 * anchor before each full slice.
 */
#include "source/game/base/PhysicsWorld.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Math.h"
#include "engine/Core/Random.h"
#include "source/game/base/Box2DCompat.h"
#include "source/game/base/ContactListener.h"

#include <algorithm>
#include <iterator>
#include <numbers>

namespace Kelvane::Fizzgrove {

using Engine::Vec2;

namespace {

constexpr char kWorldSource[] = "Game/PhysicsWorld";

// Negative y is down on the screen as well, since the conversions flip the axis.
const b2Vec2 kGravity(0.0f, -16.0f);
constexpr int32_t kVelocityIterations = 4;
constexpr int32_t kPositionIterations = 2;
constexpr uint16_t kMaskAll = 0xFFFF;
// Bits 2, 11 and 13. Box2D's default filter lets two fixtures meet when each one's mask holds the
// other's category, so the other side's mask must also accept the bucket.
constexpr uint16_t kMaskBuckets = 0x2804;
// Density of a board collider on a body of its own; on the shared body it has none.
constexpr float kOwnColliderDensity = 2.5f;
constexpr float kFallingDensity = 5.0f;
constexpr float kFallingFriction = 0.07f;
constexpr float kFallingAngularDamping = 1.0f;
constexpr float kFallingPush = 50.0f;
// Turning of the chevron's boxes: 60 degrees.
constexpr float kChevronAngle = 1.0471976f;

// The triangle pieces' height over their side.
float TriangleHeight()
{
    const float s = kBubbleSizes[5];
    // Half the side and the height are the legs of a right triangle whose hypotenuse is the side,
    // so the height is about 0.866 of the side.
    return Engine::Math::Sqrt(s * s - (s / 2.0f) * (s / 2.0f));
}

// Mask given as the complement of the category: everything but its own kind.
uint16_t Complement(uint16_t _category)
{
    // The operator ~ widens to int, and the cast cuts the result back to 16 bits: 0x0004 becomes
    // 0xFFFB.
    return uint16_t(~_category);
}

float BubbleSize(int32_t _sizeIndex)
{
    KELVANE_ASSERT(_sizeIndex >= 0 && _sizeIndex < int32_t(std::size(kBubbleSizes)), kWorldSource);
    return kBubbleSizes[_sizeIndex];
}

} // namespace

// What AddFixture copies into a fixture definition besides the shape. A mask of 0 keeps the
// fixture from touching anything under the default filter.
struct PhysicsWorld::Material {
    float density;
    float friction;
    float restitution;
    uint16_t category;
    uint16_t mask;
};

// A rotating board needs two bodies. The anchor is kinematic, so collisions and impulses cannot
// shift it, but for the same reason it cannot be spun by an impulse. The dynamic driver takes the
// impulses, and its damping lets the spin die away. Both have category and mask 0, so neither
// collides. On a board that does not rotate both pointers must stay null, since the other methods
// test the anchor or driver to tell the cases apart.
PhysicsWorld::PhysicsWorld(bool _rotating, const Vec2& _screenSize)
    : m_rotating(_rotating)
    , m_screenSize(_screenSize)
    , m_world(new b2World(kGravity))
    , m_contactListener(new ContactListener())
{
    m_world->SetContactListener(m_contactListener);
    if (!_rotating)
        return;
    b2CircleShape core;
    core.m_radius = kBubbleSizes[4] / kPixelsPerMetre;
    m_rotationAnchor = CreateBody(b2_kinematicBody, b2Vec2(0.0f, 0.0f), 0.0f);
    m_rotationAnchor->SetAngularDamping(0.5f);
    AddFixture(m_rotationAnchor, core, {250.0f, 0.2f, 0.0f, 0, 0}, nullptr);
    m_rotationDriver = CreateBody(b2_dynamicBody, b2Vec2(0.0f, 0.0f), 0.0f);
    m_rotationDriver->SetAngularDamping(2.0f);
    // Being dynamic, the driver would otherwise fall.
    m_rotationDriver->SetGravityScale(0.0f);
    AddFixture(m_rotationDriver, core, {10.0f, 0.2f, 0.0f, 0, 0}, nullptr);
}

// The world frees its bodies and fixtures with it, so pointers handed out by the Create methods
// are dead afterwards.
PhysicsWorld::~PhysicsWorld()
{
    delete m_contactListener;
    delete m_world;
}

// Runs as many full slices as fit and then one short step for the rest, so the accumulator is back
// at 0 when the call returns. A time of two slices and 5 ms gives two full steps and one of 5 ms;
// a time of 0 steps nothing.
void PhysicsWorld::Step(uint32_t _dtMs)
{
    constexpr float kSliceSeconds = float(kStepMs) / 1000.0f;
    m_accumulatedMs += _dtMs;
    while (m_accumulatedMs >= kStepMs) {
        // Must come before the step, so that the slice turns the anchor at the driver's current
        // spin.
        FollowDriver();
        m_world->Step(kSliceSeconds, kVelocityIterations, kPositionIterations);
        m_accumulatedMs -= kStepMs;
    }
    if (m_accumulatedMs > 0) {
        m_world->Step(float(m_accumulatedMs) / 1000.0f, kVelocityIterations, kPositionIterations);
        m_accumulatedMs = 0;
    }
}

void PhysicsWorld::FollowDriver()
{
    if (!m_rotationAnchor || m_rotationAnchor->GetType() == b2_staticBody)
        return;
    const float spin = m_rotationDriver->GetAngularVelocity();
    if (spin != 0.0f)
        m_rotationAnchor->SetAwake(true);
    // Zero is written too, so the board stops when the driver has come to rest.
    m_rotationAnchor->SetAngularVelocity(spin);
}

// Takes the body's fixtures with it. Box2D does not allow this while a step is running, so it must
// not be called from a contact callback.
void PhysicsWorld::DestroyBody(b2Body* _body)
{
    m_world->DestroyBody(_body);
}

// Keeps the angle. Colliders already on the anchor move along, because their offsets are local to
// it; later ones are measured from the new centre.
void PhysicsWorld::SetRotationCentre(const Vec2& _pixel)
{
    if (m_rotationAnchor)
        m_rotationAnchor->SetTransform(ScreenToWorld(_pixel), m_rotationAnchor->GetAngle());
}

// Goes to the driver, since Box2D ignores impulses on a kinematic body; the anchor picks the spin
// up in FollowDriver. Does nothing on a board that does not rotate.
void PhysicsWorld::SpinBoard(float _impulse)
{
    if (m_rotationDriver)
        m_rotationDriver->ApplyAngularImpulse(2.0f * _impulse, true);
}

float PhysicsWorld::GetBoardAngle() const
{
    // Box2D counts angles anticlockwise with y up. The screen's y points down, so a world angle of
    // 0.5 is reported as -0.5.
    return m_rotationAnchor ? -m_rotationAnchor->GetAngle() : 0.0f;
}

// Conversions.

b2Vec2 PhysicsWorld::ScreenToWorldXY(float _x, float _y) const
{
    // On a 640 by 960 screen the pixel (320, 480) becomes (0, 0), and a point kPixelsPerMetre
    // pixels above it becomes (0, 1).
    return b2Vec2(_x / kPixelsPerMetre - (m_screenSize.x * 0.5f) / kPixelsPerMetre,
                  (m_screenSize.y * 0.5f) / kPixelsPerMetre - _y / kPixelsPerMetre);
}

// The half sizes are whole pixels here: a width of 641 gives 320.
Vec2 PhysicsWorld::WorldToScreen(const b2Vec2& _metres) const
{
    return Vec2(float(int32_t(m_screenSize.x) / 2) + kPixelsPerMetre * _metres.x,
                float(int32_t(m_screenSize.y) / 2) - kPixelsPerMetre * _metres.y);
}

// For offsets and directions: it scales and flips y but leaves out the shift to the screen centre,
// so it must not be used for positions.
b2Vec2 PhysicsWorld::ScreenToWorldVector(const Vec2& _pixels) const
{
    return b2Vec2(_pixels.x / kPixelsPerMetre, -_pixels.y / kPixelsPerMetre);
}

Vec2 PhysicsWorld::WorldToScreenVector(const b2Vec2& _metres) const
{
    return Vec2(kPixelsPerMetre * _metres.x, -kPixelsPerMetre * _metres.y);
}

// Packs x into the low 16 bits and y into the high 16. The scaled metres are cut toward zero
// before the half size is added, so fractions on either side of the centre shrink toward it.
uint32_t PhysicsWorld::WorldToScreenPacked(const b2Vec2& _metres) const
{
    const int32_t x = int32_t(kPixelsPerMetre * _metres.x) + int32_t(m_screenSize.x) / 2;
    const int32_t y = int32_t(-kPixelsPerMetre * _metres.y) + int32_t(m_screenSize.y) / 2;
    return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16;
}

uint32_t PhysicsWorld::WorldToScreenPackedVector(const b2Vec2& _metres) const
{
    const int32_t x = int32_t(kPixelsPerMetre * _metres.x);
    const int32_t y = int32_t(-kPixelsPerMetre * _metres.y);
    // Going through uint16_t first keeps the sign bits of a negative x out of y's half: x -1 and y
    // 2 give 0x0002FFFF.
    return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16;
}

Vec2 PhysicsWorld::BodyPointToScreen(const b2Vec2& _bodyPosition, const b2Vec2& _localOffset, float _angle) const
{
    // The offset turns with the body in world space, before the y flip, so _angle is a Box2D angle
    // in radians.
    const b2Vec2 offset = _angle != 0.0f ? b2Mul(b2Rot(_angle), _localOffset) : _localOffset;
    return WorldToScreen(_bodyPosition) + WorldToScreenVector(offset);
}

// Bodies and fixtures.

b2Body* PhysicsWorld::CreateBody(b2BodyType _type, const b2Vec2& _position, float _angle)
{
    b2BodyDef definition;
    definition.type = _type;
    definition.position = _position;
    definition.angle = _angle;
    definition.linearDamping = 0.0f;
    return m_world->CreateBody(&definition);
}

// Box2D copies the shape, which is why callers can pass one from their stack. On a dynamic body a
// density above zero also makes it recompute the mass. With group index 0 the category and mask
// bits alone decide what collides.
b2Fixture* PhysicsWorld::AddFixture(b2Body* _body, const b2Shape& _shape, const Material& _material, void* _userData)
{
    b2FixtureDef definition;
    definition.shape = &_shape;
    definition.density = _material.density;
    definition.friction = _material.friction;
    definition.restitution = _material.restitution;
    definition.filter.categoryBits = _material.category;
    definition.filter.maskBits = _material.mask;
    definition.filter.groupIndex = 0;
    Box2DCompat::SetUserData(definition, _userData);
    return _body->CreateFixture(&definition);
}

// Takes points in pixels relative to the body, y down. They may run in either direction, because
// Set builds the convex hull itself.
b2Fixture* PhysicsWorld::AddPixelPolygon(b2Body* _body, const Vec2* _points, int32_t _count,
                                         const Material& _material, void* _userData)
{
    KELVANE_ASSERT(_count >= 3 && _count <= b2_maxPolygonVertices, kWorldSource);
    b2Vec2 vertices[b2_maxPolygonVertices];
    for (int32_t i = 0; i < _count; ++i)
        vertices[i] = ScreenToWorldVector(_points[i]);
    b2PolygonShape polygon;
    polygon.Set(vertices, _count);
    return AddFixture(_body, polygon, _material, _userData);
}

// The body's origin divides the height 0.65 to 0.35, with the larger part on the side of the base.
// For a height of 100 the upward triangle has its base 65 pixels below the origin and its tip 35
// above; the downward one is its mirror image.
b2Fixture* PhysicsWorld::AddTriangle(b2Body* _body, const b2Vec2& _offset, bool _pointsDown,
                                     const Material& _material, void* _userData)
{
    const float s = kBubbleSizes[5];
    const float h = TriangleHeight();
    const Vec2 up[3] = {Vec2(-s / 2.0f, 0.65f * h), Vec2(s / 2.0f, 0.65f * h), Vec2(0.0f, -0.35f * h)};
    const Vec2 down[3] = {Vec2(-s / 2.0f, -0.65f * h), Vec2(0.0f, 0.35f * h), Vec2(s / 2.0f, -0.65f * h)};
    b2Vec2 vertices[3];
    for (int32_t i = 0; i < 3; ++i)
        vertices[i] = _offset + ScreenToWorldVector(_pointsDown ? down[i] : up[i]);
    b2PolygonShape triangle;
    triangle.Set(vertices, 3);
    return AddFixture(_body, triangle, _material, _userData);
}

// Two long boxes leaning 60 degrees in opposite directions form the arms. Unmirrored they meet on
// the right, like the sign >. With r 20 the centres are at (-7, -17) and (-7, 17) pixels;
// mirrored, x becomes 7 and both angles change sign.
void PhysicsWorld::AddChevron(b2Body* _body, const b2Vec2& _offset, bool _mirrored, const Material& _material,
                              void* _userData, ColliderFixture _made[2])
{
    const float r = kBubbleSizes[0];
    const float x = _mirrored ? r - 13.0f : 13.0f - r;
    const Vec2 centres[2] = {Vec2(x, -(r - 3.0f)), Vec2(x, r - 3.0f)};
    const float upperAngle = _mirrored ? kChevronAngle : -kChevronAngle;
    for (int32_t i = 0; i < 2; ++i) {
        const b2Vec2 shapeOffset = ScreenToWorldVector(centres[i]);
        b2PolygonShape box;
        box.SetAsBox(1.75f * r / kPixelsPerMetre, r / kPixelsPerMetre, _offset + shapeOffset,
                     i == 0 ? upperAngle : -upperAngle);
        // The collider's place on the body and the box's own shift are recorded separately. Both
        // are in metres, although held as Vec2.
        _made[i] = {AddFixture(_body, box, _material, _userData), Vec2(_offset.x, _offset.y),
                    Vec2(shapeOffset.x, shapeOffset.y)};
    }
}

// Board colliders.

PhysicsWorld::BoardSite PhysicsWorld::PlaceBoardCollider(const Vec2& _pixel)
{
    // On the shared anchor the offset is a plain difference that ignores the anchor's present
    // angle. So _pixel means the place the collider has when the board stands at angle 0.
    const b2Vec2 position = ScreenToWorld(_pixel);
    if (m_rotationAnchor)
        return {m_rotationAnchor, position - m_rotationAnchor->GetPosition(), false};
    return {CreateBody(b2_kinematicBody, position, 0.0f), b2Vec2(0.0f, 0.0f), true};
}

// A collider on its own body normally reports just the body, with a null array and count 0. One on
// the shared anchor reports its fixtures and returns null, as that body belongs to the whole
// board. With _alwaysReport the fixtures come in both cases. The array is allocated here with
// new[] and passes to the caller.
b2Body* PhysicsWorld::ReportBoardCollider(const BoardSite& _site, const ColliderFixture* _made, int32_t _madeCount,
                                          bool _alwaysReport, ColliderFixture** _fixtures, int32_t* _count)
{
    if (_site.ownBody && !_alwaysReport) {
        *_fixtures = nullptr;
        *_count = 0;
        return _site.body;
    }
    *_fixtures = new ColliderFixture[_madeCount];
    std::copy(_made, _made + _madeCount, *_fixtures);
    *_count = _madeCount;
    return _site.ownBody ? _site.body : nullptr;
}

b2Body* PhysicsWorld::CreatePackCircle(void* _data, const Vec2& _pixel, uint16_t _category, int32_t _sizeIndex,
                                       ColliderFixture** _fixtures, int32_t* _count)
{
    const BoardSite site = PlaceBoardCollider(_pixel);
    b2CircleShape circle;
    circle.m_radius = BubbleSize(_sizeIndex) / kPixelsPerMetre;
    circle.m_p = site.offset;
    // Box2D gives a kinematic body no mass, so the density of an own body counts once its type is
    // changed to dynamic.
    const Material material{site.ownBody ? kOwnColliderDensity : 0.0f, _sizeIndex == 3 ? 0.5f : 1.0f, 0.7f,
                            _category, Complement(_category)};
    const ColliderFixture made{AddFixture(site.body, circle, material, _data), Vec2(site.offset.x, site.offset.y),
                               Vec2(0.0f, 0.0f)};
    return ReportBoardCollider(site, &made, 1, false, _fixtures, _count);
}

// Makes its own body even when the board rotates, so it does not turn with the anchor. Its mask
// accepts just the falling category, unlike the other board colliders.
b2Body* PhysicsWorld::CreatePackCircleAlone(void* _data, const Vec2& _pixel, uint16_t _category, int32_t _sizeIndex)
{
    b2Body* body = CreateBody(b2_kinematicBody, ScreenToWorld(_pixel), 0.0f);
    b2CircleShape circle;
    circle.m_radius = BubbleSize(_sizeIndex) / kPixelsPerMetre;
    AddFixture(body, circle, {kOwnColliderDensity, _sizeIndex == 3 ? 0.5f : 1.0f, 0.7f, _category, kCategoryFalling},
               _data);
    return body;
}

b2Body* PhysicsWorld::CreatePackBox(void* _data, const Vec2& _pixel, uint16_t _category, const Vec2& _halfSize,
                                    const Vec2& _centreOffset, float _angle, ColliderFixture** _fixtures,
                                    int32_t* _count)
{
    const BoardSite site = PlaceBoardCollider(_pixel);
    const b2Vec2 shapeOffset = ScreenToWorldVector(_centreOffset);
    b2PolygonShape box;
    // The width is narrowed to nine tenths while the height stays whole: half sizes of 20 by 10
    // pixels become 18 by 10. The angle turns the box about its own centre, not about the body's
    // origin.
    box.SetAsBox(0.9f * _halfSize.x / kPixelsPerMetre, _halfSize.y / kPixelsPerMetre, site.offset + shapeOffset,
                 _angle);
    const Material material{site.ownBody ? kOwnColliderDensity : 0.0f, 1.0f, 0.5f, _category, Complement(_category)};
    const ColliderFixture made{AddFixture(site.body, box, material, _data), Vec2(site.offset.x, site.offset.y),
                               Vec2(shapeOffset.x, shapeOffset.y)};
    return ReportBoardCollider(site, &made, 1, false, _fixtures, _count);
}

b2Body* PhysicsWorld::CreatePackTriangle(void* _data, const Vec2& _pixel, bool _pointsDown,
                                         ColliderFixture** _fixtures, int32_t* _count)
{
    const BoardSite site = PlaceBoardCollider(_pixel);
    const Material material{site.ownBody ? kOwnColliderDensity : 0.0f, 1.0f, 0.5f, kCategoryTriangle,
                            Complement(kCategoryTriangle)};
    const ColliderFixture made{AddTriangle(site.body, site.offset, _pointsDown, material, _data),
                               Vec2(site.offset.x, site.offset.y), Vec2(0.0f, 0.0f)};
    return ReportBoardCollider(site, &made, 1, false, _fixtures, _count);
}

b2Body* PhysicsWorld::CreatePackChevron(void* _data, const Vec2& _pixel, bool _mirrored,
                                        ColliderFixture** _fixtures, int32_t* _count)
{
    const BoardSite site = PlaceBoardCollider(_pixel);
    const Material material{site.ownBody ? kOwnColliderDensity : 0.0f, 1.0f, 0.5f, kCategoryBoardBubble,
                            Complement(kCategoryBoardBubble)};
    ColliderFixture made[2];
    AddChevron(site.body, site.offset, _mirrored, material, _data, made);
    // Two fixtures make up the shape, so they are reported even when the body is its own.
    return ReportBoardCollider(site, made, 2, true, _fixtures, _count);
}

// A Box2D fixture cannot be shifted in place, so this makes a copy at the new offset with the same
// material, filter and user data. The old fixture stays on the body until the caller destroys it.
b2Fixture* PhysicsWorld::MoveFixture(b2Fixture* _fixture, const b2Vec2& _newOffset, const b2Vec2& _oldOffset)
{
    b2FixtureDef definition;
    definition.density = _fixture->GetDensity();
    definition.friction = _fixture->GetFriction();
    definition.restitution = _fixture->GetRestitution();
    definition.isSensor = _fixture->IsSensor();
    definition.filter = _fixture->GetFilterData();
    definition.userData = _fixture->GetUserData();
    b2Body* body = _fixture->GetBody();
    if (_fixture->GetType() == b2Shape::e_circle) {
        b2CircleShape circle = *static_cast<b2CircleShape*>(_fixture->GetShape());
        // A circle's centre is replaced outright, so _oldOffset plays no part here.
        circle.m_p = _newOffset;
        definition.shape = &circle;
        return body->CreateFixture(&definition);
    }
    KELVANE_ASSERT(_fixture->GetType() == b2Shape::e_polygon, kWorldSource);
    b2PolygonShape polygon = *static_cast<b2PolygonShape*>(_fixture->GetShape());
    // A polygon has its offset baked into its vertices, so it moves by the difference: from (1, 0)
    // to (3, 0) each vertex shifts by (2, 0). The edge normals do not change under a shift.
    const b2Vec2 shift = _newOffset - _oldOffset;
    for (int32_t i = 0; i < polygon.m_count; ++i)
        polygon.m_vertices[i] += shift;
    // Editing the vertices directly bypasses Set, which would have worked out the centroid.
    polygon.m_centroid += shift;
    definition.shape = &polygon;
    return body->CreateFixture(&definition);
}

// Falling and thrown bodies.

b2Body* PhysicsWorld::CreateFallingBody(const Vec2& _pixel, float _angle)
{
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    definition.position = ScreenToWorld(_pixel);
    definition.angle = _angle;
    definition.linearDamping = 0.0f;
    definition.angularDamping = kFallingAngularDamping;
    definition.allowSleep = true;
    return m_world->CreateBody(&definition);
}

// Gives a direction of length 1. Normalize leaves a zero vector as it is, so zero input leads to a
// zero impulse rather than a division by zero.
b2Vec2 PhysicsWorld::DirectionOf(const Vec2& _pixels) const
{
    b2Vec2 direction = ScreenToWorldVector(_pixels);
    direction.Normalize();
    return direction;
}

// Pushes away from _pushFrom with a fixed impulse, so a body of twice the mass leaves at half the
// speed. It acts at the body's origin; where the centre of mass lies elsewhere, as in the
// triangle, the push can also set the body turning.
void PhysicsWorld::PushFrom(b2Body* _body, const Vec2& _pushFrom, float _strength)
{
    b2Vec2 direction = _body->GetPosition() - ScreenToWorld(_pushFrom);
    direction.Normalize();
    _body->ApplyLinearImpulse(kFallingPush * _strength * direction, _body->GetPosition(), true);
}

b2Body* PhysicsWorld::CreateFallingBox(IActor* _actor, const Vec2& _pixel, uint16_t _category, const Vec2& _halfSize,
                                       const Vec2& _pushFrom, uint16_t _mask, float _angle, float _strength)
{
    b2Body* body = CreateFallingBody(_pixel, _angle);
    b2PolygonShape box;
    box.SetAsBox(_halfSize.x / kPixelsPerMetre, _halfSize.y / kPixelsPerMetre);
    AddFixture(body, box, {kFallingDensity, kFallingFriction, 0.0f, _category, _mask}, _actor);
    PushFrom(body, _pushFrom, _strength);
    return body;
}

b2Body* PhysicsWorld::CreateFallingTriangle(IActor* _actor, const Vec2& _pixel, bool _pointsDown,
                                            const Vec2& _pushFrom, uint16_t _mask, float _angle, float _strength)
{
    b2Body* body = CreateFallingBody(_pixel, _angle);
    AddTriangle(body, b2Vec2(0.0f, 0.0f), _pointsDown,
                {kFallingDensity, kFallingFriction, 0.0f, kCategoryFalling, _mask}, _actor);
    PushFrom(body, _pushFrom, _strength);
    return body;
}

b2Body* PhysicsWorld::CreateFallingChevron(IActor* _actor, const Vec2& _pixel, bool _mirrored, const Vec2& _pushFrom,
                                           uint16_t _mask, float _strength)
{
    b2Body* body = CreateFallingBody(_pixel, 0.0f);
    // The mass comes from the board chevron's density; the heavier density is
    // stored on the fixtures without recomputing it.
    ColliderFixture made[2];
    AddChevron(body, b2Vec2(0.0f, 0.0f), _mirrored,
               {kOwnColliderDensity, kFallingFriction, 0.0f, kCategoryFalling, _mask}, _actor, made);
    for (const ColliderFixture& entry : made)
        entry.fixture->SetDensity(kFallingDensity);
    PushFrom(body, _pushFrom, _strength);
    return body;
}

// Unlike the other falling shapes, this one has high friction and bounces.
b2Body* PhysicsWorld::CreateFallingCircle(IActor* _actor, const Vec2& _pixel, const Vec2& _pushFrom, uint16_t _mask,
                                          float _radius, float _angle, float _strength)
{
    b2Body* body = CreateFallingBody(_pixel, _angle);
    b2CircleShape circle;
    circle.m_radius = _radius / kPixelsPerMetre;
    AddFixture(body, circle, {kFallingDensity, 1.0f, 0.5f, kCategoryFalling, _mask}, _actor);
    PushFrom(body, _pushFrom, _strength);
    return body;
}

b2Body* PhysicsWorld::CreateThrownBubble(IActor* _actor, const Vec2& _pixel, const Vec2& _velocity, float _strength,
                                         float _radius)
{
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    definition.position = ScreenToWorld(_pixel);
    definition.allowSleep = false;
    definition.awake = true;
    definition.linearDamping = 0.0f;
    definition.angularDamping = kFallingAngularDamping;
    b2Body* body = m_world->CreateBody(&definition);
    b2CircleShape circle;
    circle.m_radius = _radius / kPixelsPerMetre;
    const float density = (kPixelsPerMetre / kBubbleSizes[0]) * 10.0f * 0.25f;
    // The mask 0xF7EF leaves out bits 4 and 11 and accepts the other categories.
    AddFixture(body, circle, {density, kFallingFriction, 0.7f, kCategoryThrown, 0xF7EF}, _actor);
    // The velocity supplies just the direction; how fast the bubble leaves depends on _strength.
    body->ApplyLinearImpulse(2.0f * _strength * DirectionOf(_velocity), body->GetPosition(), true);
    return body;
}

void PhysicsWorld::PushAwayRandom(b2Body* _body, b2Body* _fromBody, float _strength)
{
    const b2Vec2 position = _body->GetPosition();
    // Two bodies at the same point give no direction to push in.
    if (position == _fromBody->GetPosition())
        return;
    // Turns the push by some whole degrees from the straight line away: a draw of 45 means 15
    // degrees.
    const float degrees = float(Engine::RandomRange(0, 61) - 30);
    b2Vec2 direction = b2Mul(b2Rot(degrees * std::numbers::pi_v<float> / 180.0f), position - _fromBody->GetPosition());
    direction.Normalize();
    // The random number has been drawn by now, so a body that is not dynamic still uses one up.
    if (_body->GetType() != b2_dynamicBody)
        return;
    _body->SetAwake(true);
    _body->ApplyLinearImpulse(2.0f * _strength * direction, position, true);
}

// The shot.

b2Body* PhysicsWorld::CreateShotBody(IActor* _shot, const Vec2& _pixel, const Vec2& _velocity, float _speed)
{
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    definition.linearDamping = 0.0f;
    definition.gravityScale = 0.0f;
    definition.bullet = true;
    b2Body* body = m_world->CreateBody(&definition);
    const float radius = kBubbleSizes[0] / kPixelsPerMetre;
    b2CircleShape core;
    // The faster the shot, the smaller its core: speed 0 gives the full radius, 0.5 gives 0.6 of
    // it and 1 gives 0.2.
    core.m_radius = ((1.0f - _speed) * 0.8f + 0.2f) * radius;
    AddFixture(body, core, {0.0f, 0.0f, 1.0f, kCategoryShotCore, 0}, _shot);
    // Created last, so it heads the body's fixture list.
    b2CircleShape outer;
    outer.m_radius = radius;
    // The core has density 0, so the shot's whole mass comes from this outer circle.
    const float density = (kPixelsPerMetre / kBubbleSizes[0]) * 12.0f * 0.25f;
    AddFixture(body, outer, {density, 0.0f, 1.0f, kCategoryShot, 0}, _shot);
    LaunchShotBody(body, _pixel, _velocity, _speed);
    return body;
}

// Places the body and then pushes it. A body that is not dynamic is moved but not launched. The
// impulse adds to whatever velocity the body still has, as nothing here resets it.
void PhysicsWorld::LaunchShotBody(b2Body* _body, const Vec2& _pixel, const Vec2& _velocity, float _speed)
{
    _body->SetTransform(ScreenToWorld(_pixel), 0.0f);
    if (_body->GetType() != b2_dynamicBody)
        return;
    _body->SetAwake(true);
    // Runs from 160 at speed 0 through 260 at 0.5 to 360 at 1.
    const float impulse = (_speed * 100.0f + 80.0f) * 2.0f;
    _body->ApplyLinearImpulse(impulse * DirectionOf(_velocity), _body->GetPosition(), true);
}

// Walls, ceiling and buckets.

b2Body* PhysicsWorld::CreateEdge(IActor* _actor, bool _wallFlag, b2BodyType _bodyType, const Vec2& _p1,
                                 const Vec2& _p2)
{
    // The body stays at the world origin, so the edge's end points are plain world positions.
    b2Body* body = CreateBody(_bodyType, b2Vec2(0.0f, 0.0f), 0.0f);
    b2EdgeShape edge;
    Box2DCompat::SetEdge(edge, ScreenToWorld(_p1), ScreenToWorld(_p2));
    // Box2D multiplies frictions and takes the larger restitution, so by default a body glances
    // off without friction and keeps its bounce whatever its own material.
    AddFixture(body, edge, {0.0f, 0.0f, 1.0f, _wallFlag ? kCategoryCeiling : kCategoryWall, kMaskAll}, _actor);
    return body;
}

b2Body* PhysicsWorld::CreateCeiling(IActor* _actor, uint16_t _category, b2BodyType _bodyType, float _x0, float _y0,
                                    float _x1, float _y1)
{
    // Corners are measured from the lower left corner, where the body stands. For x 0 to 100 and y
    // 0 to 20 the body is at pixel (0, 20) and the corners reach 100 right and 20 up.
    const b2Vec2 corners[4] = {ScreenToWorldVector(Vec2(0.0f, _y0 - _y1)),
                               ScreenToWorldVector(Vec2(_x1 - _x0, _y0 - _y1)),
                               ScreenToWorldVector(Vec2(_x1 - _x0, 0.0f)), b2Vec2(0.0f, 0.0f)};
    return CreatePolygonBody(ScreenToWorldXY(_x0, _y1), corners, 4, _category, kMaskAll, _bodyType, _actor, 0.0f, 1.0f);
}

// The vertices are metres relative to _position with y up, unlike the pixel points of
// AddPixelPolygon.
b2Body* PhysicsWorld::CreatePolygonBody(const b2Vec2& _position, const b2Vec2* _vertices, int32_t _count,
                                        uint16_t _category, uint16_t _mask, b2BodyType _bodyType, void* _userData,
                                        float _friction, float _restitution)
{
    b2Body* body = CreateBody(_bodyType, _position, 0.0f);
    b2PolygonShape polygon;
    polygon.Set(_vertices, _count);
    AddFixture(body, polygon, {0.0f, _friction, _restitution, _category, _mask}, _userData);
    return body;
}

// The rectangle is in pixels relative to _position. Each wall's outer top corner is one pixel
// higher than its inner one, so the rim tilts into the bucket: with the top at 0 and a rise of 10
// the corners are at -11 and -10.
b2Body* PhysicsWorld::CreateBucketWalls(IActor* _actor, const Vec2& _position, const Engine::Rect& _rect,
                                        float _wallWidth, float _leftRise, float _rightRise)
{
    b2Body* body = CreateBody(b2_staticBody, ScreenToWorld(_position), 0.0f);
    const Material material{0.0f, 0.5f, 0.2f, kCategoryBucketBorder, kMaskBuckets};
    const float l = _rect.minX;
    const float r = _rect.maxX;
    const float t = _rect.minY;
    const float b = _rect.maxY;
    const Vec2 left[4] = {Vec2(l + _wallWidth, t - _leftRise), Vec2(l, t - _leftRise - 1.0f), Vec2(l, b),
                          Vec2(l + _wallWidth, b)};
    const Vec2 right[4] = {Vec2(r, t - _rightRise - 1.0f), Vec2(r - _wallWidth, t - _rightRise),
                           Vec2(r - _wallWidth, b), Vec2(r, b)};
    AddPixelPolygon(body, left, 4, material, _actor);
    AddPixelPolygon(body, right, 4, material, _actor);
    return body;
}

b2Body* PhysicsWorld::CreateBucketFloor(IActor* _actor, const Vec2& _position, const Engine::Rect& _rect,
                                        float _thickness)
{
    b2Body* body = CreateBody(b2_staticBody, ScreenToWorld(_position), 0.0f);
    // The bar straddles the rectangle's lower edge: a thickness of 10 at maxY 50 covers 45 to 55.
    const float top = _rect.maxY - _thickness / 2.0f;
    const float bottom = _rect.maxY + _thickness / 2.0f;
    const Vec2 bar[4] = {Vec2(_rect.minX, top), Vec2(_rect.maxX, top), Vec2(_rect.maxX, bottom),
                         Vec2(_rect.minX, bottom)};
    AddPixelPolygon(body, bar, 4, {0.0f, 0.5f, 0.2f, kCategoryBucket, kMaskBuckets}, _actor);
    return body;
}

// Fills the rectangle below a slanted top edge. With minY 0 and drops of 10 on the left and 30 on
// the right, the top falls toward the right. The drops should stay below the rectangle's height,
// or the shape collapses or turns over. It bounces far more than the flat floor, 0.75 against 0.2.
b2Body* PhysicsWorld::CreateBucketSlope(IActor* _actor, const Vec2& _position, const Engine::Rect& _rect,
                                        float _leftDrop, float _rightDrop)
{
    b2Body* body = CreateBody(b2_staticBody, ScreenToWorld(_position), 0.0f);
    const Vec2 slope[4] = {Vec2(_rect.maxX, _rect.minY + _rightDrop), Vec2(_rect.minX, _rect.minY + _leftDrop),
                           Vec2(_rect.minX, _rect.maxY), Vec2(_rect.maxX, _rect.maxY)};
    AddPixelPolygon(body, slope, 4, {0.0f, 0.5f, 0.75f, kCategoryBucket, kMaskBuckets}, _actor);
    return body;
}

} // namespace Kelvane::Fizzgrove
