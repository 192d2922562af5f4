#pragma once
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/NodeExtents.h"
#include "source/game/base/IActorSimulation.h"

#include <box2d/box2d.h>

#include <cstdint>

namespace Kelvane::Fizzgrove {

class ContactListener;
class IActor;

// Bubble sizes in pixels: 0 the radius of a normal bubble, 1-3 smaller and
// larger circles, 4 the spinning board's core, 5 the side of a triangle piece.
inline constexpr float kBubbleSizes[6] = {29.0f, 34.8f, 16.0f, 14.0f, 120.0f, 116.0f};

// The physics size of the level: the design view the level's pixels refer to.
inline constexpr Engine::Vec2 kPhysicsScreenSize{640.0f, 1040.0f};

// The same vector in Box2D's type and back, units untouched.
inline b2Vec2 ToB2(const Engine::Vec2& _v)
{
    return b2Vec2(_v.x, _v.y);
}

inline Engine::Vec2 ToVec2(const b2Vec2& _v)
{
    return Engine::Vec2(_v.x, _v.y);
}

// The level's Box2D world. It fixes the units of the level (screen pixels of a
// W x H screen, y down; metres in the simulation, 32 pixels a metre, origin at
// the screen centre, y up), steps the simulation in fixed slices and builds
// every body of the level. Bodies belong to the actors that asked for them and
// go back through DestroyBody; deleting the world frees whatever is left.
// Contacts go to the ContactListener the world owns. On spinning levels the
// board's colliders are fixtures on a kinematic anchor body that follows the
// angular velocity of a hidden driver body, which shots spin.
//
// Every fixture made for an actor carries the actor as an IActor* in its user
// data; the void* forms take that pointer as given.
class PhysicsWorld {
public:
    static constexpr float kPixelsPerMetre = 32.0f;
    static constexpr uint32_t kStepMs = 16;
    // Filter categories the world gives at creation.
    static constexpr uint16_t kCategoryBoardBubble = 0x0002;
    static constexpr uint16_t kCategoryFalling = 0x0004;
    static constexpr uint16_t kCategoryShotCore = 0x0008;
    static constexpr uint16_t kCategoryCeiling = 0x0040;
    static constexpr uint16_t kCategoryWall = 0x0080;
    static constexpr uint16_t kCategoryBucket = 0x0200;
    static constexpr uint16_t kCategoryBucketBorder = 0x0400;
    static constexpr uint16_t kCategoryThrown = 0x0800;
    static constexpr uint16_t kCategoryTriangle = 0x1000;
    static constexpr uint16_t kCategoryShot = 0x2000;

    // _screenSize is the W x H the pixels refer to (the level passes
    // kPhysicsScreenSize).
    PhysicsWorld(bool _rotating, const Engine::Vec2& _screenSize);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Simulates _dtMs: whole 16 ms slices, then one slice of the rest; nothing
    // is carried into the next call.
    void Step(uint32_t _dtMs);
    void DestroyBody(b2Body* _body);

    b2World* GetB2World() const { return m_world; }
    bool IsRotating() const { return m_rotating; }
    const Engine::Vec2& GetScreenSize() const { return m_screenSize; }
    // The kinematic body that carries the board's colliders on spinning levels; null otherwise.
    b2Body* GetRotationAnchor() const { return m_rotationAnchor; }
    b2Body* GetRotationDriver() const { return m_rotationDriver; }

    // Spinning levels only.
    // Moves the anchor to a screen point, keeping its angle.
    void SetRotationCentre(const Engine::Vec2& _pixel);
    // An angular impulse of twice the argument on the driver, when it is dynamic.
    void SpinBoard(float _impulse);
    // The board's angle on screen: minus the anchor's angle, radians.
    float GetBoardAngle() const;

    // Conversions between screen pixels and world metres.
    b2Vec2 ScreenToWorld(const Engine::Vec2& _pixel) const { return ScreenToWorldXY(_pixel.x, _pixel.y); }
    b2Vec2 ScreenToWorldXY(float _x, float _y) const;
    Engine::Vec2 WorldToScreen(const b2Vec2& _metres) const;
    Engine::Vec2 WorldToScreenCentred(b2Vec2 _metres) const { return WorldToScreen(_metres); }
    b2Vec2 ScreenToWorldVector(const Engine::Vec2& _pixels) const;
    Engine::Vec2 WorldToScreenVector(const b2Vec2& _metres) const;
    float PixelsToMetres(float _pixels) const { return _pixels / kPixelsPerMetre; }
    float GetPixelsPerMetre() const { return kPixelsPerMetre; }
    // Callers multiply their impulses by it.
    float GetImpulseScale() const { return 2.0f; }
    // Whole screen pixels packed in 32 bits, x in the low half; the vector form has no centring.
    uint32_t WorldToScreenPacked(const b2Vec2& _metres) const;
    uint32_t WorldToScreenPackedVector(const b2Vec2& _metres) const;
    // The screen point of an offset in a body's frame.
    Engine::Vec2 BodyPointToScreen(const b2Vec2& _bodyPosition, const b2Vec2& _localOffset, float _angle) const;

    // Board colliders. Each puts its fixture on the rotation anchor when there
    // is one (density 0) and reports it in a new ColliderFixture array,
    // returning null; otherwise it makes a kinematic body of its own at the
    // pixel position (density 2.5), returns it and reports no array (count 0).
    // The chevron reports its two fixtures in either case.
    b2Body* CreatePackCircle(void* _data, const Engine::Vec2& _pixel, uint16_t _category, int32_t _sizeIndex,
                             ColliderFixture** _fixtures, int32_t* _count);
    // The circle on a kinematic body of its own, colliding with falling bubbles only.
    b2Body* CreatePackCircleAlone(void* _data, const Engine::Vec2& _pixel, uint16_t _category, int32_t _sizeIndex);
    // A box of half-extents (0.9 x, y) pixels, centred _centreOffset pixels
    // (screen, y down) from the position and turned by _angle radians.
    b2Body* CreatePackBox(void* _data, const Engine::Vec2& _pixel, uint16_t _category, const Engine::Vec2& _halfSize,
                          const Engine::Vec2& _centreOffset, float _angle, ColliderFixture** _fixtures,
                          int32_t* _count);
    // A triangle of side kBubbleSizes[5], its point up or down on screen.
    b2Body* CreatePackTriangle(void* _data, const Engine::Vec2& _pixel, bool _pointsDown, ColliderFixture** _fixtures,
                               int32_t* _count);
    // Two slanted boxes above and below the position, moved 16 pixels left
    // (right when mirrored).
    b2Body* CreatePackChevron(void* _data, const Engine::Vec2& _pixel, bool _mirrored, ColliderFixture** _fixtures,
                              int32_t* _count);
    // A copy of a circle or polygon fixture on the same body, moved from
    // _oldOffset to _newOffset (metres), with the same material, filter and
    // user data. The old fixture stays until its owner destroys it.
    b2Fixture* MoveFixture(b2Fixture* _fixture, const b2Vec2& _newOffset, const b2Vec2& _oldOffset);

    // Falling bodies: dynamic, at a pixel position and angle, pushed with an
    // impulse of 50 x strength away from _pushFrom (no push when the points coincide).
    b2Body* CreateFallingBox(IActor* _actor, const Engine::Vec2& _pixel, uint16_t _category,
                             const Engine::Vec2& _halfSize, const Engine::Vec2& _pushFrom, uint16_t _mask, float _angle,
                             float _strength);
    b2Body* CreateFallingTriangle(IActor* _actor, const Engine::Vec2& _pixel, bool _pointsDown,
                                  const Engine::Vec2& _pushFrom, uint16_t _mask, float _angle, float _strength);
    b2Body* CreateFallingChevron(IActor* _actor, const Engine::Vec2& _pixel, bool _mirrored,
                                 const Engine::Vec2& _pushFrom, uint16_t _mask, float _strength);
    b2Body* CreateFallingCircle(IActor* _actor, const Engine::Vec2& _pixel, const Engine::Vec2& _pushFrom,
                                uint16_t _mask, float _radius, float _angle, float _strength);
    // A never-sleeping circle thrown along _velocity (pixels) with an impulse of 2 x strength.
    b2Body* CreateThrownBubble(IActor* _actor, const Engine::Vec2& _pixel, const Engine::Vec2& _velocity,
                               float _strength, float _radius);
    // Pushes a dynamic body away from another with an impulse of 2 x strength,
    // turned by a random whole angle from -30 to +30 degrees (drawn whenever
    // the positions differ).
    void PushAwayRandom(b2Body* _body, b2Body* _fromBody, float _strength);

    // The shot: a dynamic bullet without gravity or damping with a core circle
    // (category 8, radius shrinking with speed, no mass) and then an outer
    // circle (category 8192, the bubble radius, all the mass), both meeting
    // nothing; the outer circle is the newest fixture. Then launched.
    b2Body* CreateShotBody(IActor* _shot, const Engine::Vec2& _pixel, const Engine::Vec2& _velocity, float _speed);
    // Places the body at the pixel position, angle 0, and when dynamic gives it
    // an impulse of (speed x 100 + 80) x 2 along _velocity.
    void LaunchShotBody(b2Body* _body, const Engine::Vec2& _pixel, const Engine::Vec2& _velocity, float _speed);

    // An edge from _p1 to _p2 (pixels): category 64 with the wall flag, else 128.
    b2Body* CreateEdge(IActor* _actor, bool _wallFlag, b2BodyType _bodyType, const Engine::Vec2& _p1,
                       const Engine::Vec2& _p2);
    // The rectangle (x0, y0)-(x1, y1) in pixels on a body whose origin is its
    // lower-left corner (x0, y1); friction 0, restitution 1.
    b2Body* CreateCeiling(IActor* _actor, uint16_t _category, b2BodyType _bodyType, float _x0, float _y0, float _x1,
                          float _y1);
    // A body at _position (metres) with one polygon of _vertices (metres, relative to it), density 0.
    b2Body* CreatePolygonBody(const b2Vec2& _position, const b2Vec2* _vertices, int32_t _count, uint16_t _category,
                              uint16_t _mask, b2BodyType _bodyType, void* _userData, float _friction,
                              float _restitution);
    // Static bucket bodies at the bucket's position (pixels); _rect is relative to it.
    // The side walls rise _leftRise and _rightRise above the rect's top, their
    // outer corners a pixel higher.
    b2Body* CreateBucketWalls(IActor* _actor, const Engine::Vec2& _position, const Engine::Rect& _rect,
                              float _wallWidth, float _leftRise, float _rightRise);
    // A bar of the given thickness across the rect, centred on its bottom.
    b2Body* CreateBucketFloor(IActor* _actor, const Engine::Vec2& _position, const Engine::Rect& _rect,
                              float _thickness);
    // A slope whose top runs from _leftDrop to _rightDrop below the rect's top, down to its bottom.
    b2Body* CreateBucketSlope(IActor* _actor, const Engine::Vec2& _position, const Engine::Rect& _rect,
                              float _leftDrop, float _rightDrop);

private:
    struct Material;
    // Where a board collider goes: the anchor (offset from its origin) or a
    // new kinematic body of its own at the pixel position.
    struct BoardSite {
        b2Body* body;
        b2Vec2 offset;
        bool ownBody;
    };

    b2Body* CreateBody(b2BodyType _type, const b2Vec2& _position, float _angle);
    b2Fixture* AddFixture(b2Body* _body, const b2Shape& _shape, const Material& _material, void* _userData);
    // A polygon of pixel offsets from the body origin (screen, y down).
    b2Fixture* AddPixelPolygon(b2Body* _body, const Engine::Vec2* _points, int32_t _count, const Material& _material,
                               void* _userData);
    b2Fixture* AddTriangle(b2Body* _body, const b2Vec2& _offset, bool _pointsDown, const Material& _material,
                           void* _userData);
    // Adds both boxes and reports their shape offsets (metres).
    void AddChevron(b2Body* _body, const b2Vec2& _offset, bool _mirrored, const Material& _material, void* _userData,
                    ColliderFixture _made[2]);
    BoardSite PlaceBoardCollider(const Engine::Vec2& _pixel);
    // Fills the caller's array and count as the board colliders report them.
    b2Body* ReportBoardCollider(const BoardSite& _site, const ColliderFixture* _made, int32_t _madeCount,
                                bool _alwaysReport, ColliderFixture** _fixtures, int32_t* _count);
    b2Body* CreateFallingBody(const Engine::Vec2& _pixel, float _angle);
    void PushFrom(b2Body* _body, const Engine::Vec2& _pushFrom, float _strength);
    // A pixel direction as a unit vector in metres (shorter than Box2D's epsilon: unchanged).
    b2Vec2 DirectionOf(const Engine::Vec2& _pixels) const;
    void FollowDriver();

    bool m_rotating;
    Engine::Vec2 m_screenSize;
    b2World* m_world;
    ContactListener* m_contactListener;
    uint32_t m_accumulatedMs = 0;
    b2Body* m_rotationAnchor = nullptr;
    b2Body* m_rotationDriver = nullptr;
};

} // namespace Kelvane::Fizzgrove
