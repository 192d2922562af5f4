/*
 * Translates the collider shapes the game asks for into PhysicsWorld calls, choosing the category,
 * half size, offset and angle. General colliders take these from the caller; board colliders fix
 * them per shape, with the straight and slanted boxes sharing one helper and the chevrons another.
 * A result comes back as a body, or through the fixture array and its count, and the caller picks
 * it up from there. The world made in the constructor serves each request and is stepped by
 * Update.
 */
#include "source/game/base/GameSimulationLayer.h"

#include "engine/Core/Assert.h"
#include "source/game/base/PhysicsWorld.h"
#include "source/game/base/IActor.h"

#include <iterator>

namespace Kelvane::Fizzgrove {

using Engine::Vec2;

namespace {

// Entry 0 of the size table is the board bubble's radius, and the boxes below are measured in it:
// one cell is 2 * kRadius wide.
constexpr float kRadius = kBubbleSizes[0];
// The slanted boxes turn by 60 degrees.
constexpr float kSlant = 1.0471976f;
// Where the slanted two-cell boxes sit (screen pixels from the cell centre).
constexpr Vec2 kSlantedDownOffset(kRadius - 13.0f, kRadius - 3.0f);
// Mirrors the downward offset: x changes its sign and y stays, to go with the opposite turn of the
// box.
constexpr Vec2 kSlantedUpOffset(13.0f - kRadius, kRadius - 3.0f);

} // namespace

GameSimulationLayer::GameSimulationLayer(bool _spinLevel, Engine::Node* /*_node*/)
    : m_physicsWorld(new PhysicsWorld(_spinLevel, kPhysicsScreenSize))
{
}

GameSimulationLayer::~GameSimulationLayer()
{
    // Bodies made through this layer live in this world, so their holders must have let go of them
    // by now.
    delete m_physicsWorld;
}

void GameSimulationLayer::Update(uint32_t _dtMs)
{
    m_physicsWorld->Step(_dtMs);
}

b2World* GameSimulationLayer::GetB2World()
{
    return m_physicsWorld->GetB2World();
}

b2Body* GameSimulationLayer::CreateCircleCollider(void* _userData, const Vec2& _position, int32_t _category,
                                                  int32_t _radiusIndex, ColliderFixture** _fixtures, int32_t* _count)
{
    // The category is cut to 16 bits, the width of Box2D's category bits; a flag above 0x8000
    // would be lost here.
    return m_physicsWorld->CreatePackCircle(_userData, _position, uint16_t(_category), _radiusIndex, _fixtures,
                                            _count);
}

b2Body* GameSimulationLayer::CreateSquareCollider(void* _userData, const Vec2& _position, int32_t _category,
                                                  uint32_t _radiusIndex, ColliderFixture** _fixtures,
                                                  int32_t* _count, float _angle)
{
    // The index is used directly on the table, so it must be in range before the next line reads
    // it.
    KELVANE_ASSERT(_radiusIndex < std::size(kBubbleSizes), "Game/GameSimulationLayer");
    // The table value is half the side: the square is as wide as the circle of the same index, 2 *
    // r.
    const float r = kBubbleSizes[_radiusIndex];
    return m_physicsWorld->CreatePackBox(_userData, _position, uint16_t(_category), Vec2(r, r), Vec2(0.0f, 0.0f),
                                         _angle, _fixtures, _count);
}

b2Body* GameSimulationLayer::CreateBoxCollider(void* _userData, const Vec2& _position, int32_t _category,
                                               const Vec2& _halfSize, ColliderFixture** _fixtures, int32_t* _count,
                                               float _angle)
{
    // _halfSize is measured from the centre, so Vec2(10, 5) makes a box of 20 x 10. The box is
    // centred on _position and turns about it.
    return m_physicsWorld->CreatePackBox(_userData, _position, uint16_t(_category), _halfSize, Vec2(0.0f, 0.0f),
                                         _angle, _fixtures, _count);
}

b2Body* GameSimulationLayer::CreateCircleBody(void* _userData, const Vec2& _position, int32_t _category,
                                              int32_t _radiusIndex)
{
    // There are no fixture outputs here: the returned body is all the caller receives.
    return m_physicsWorld->CreatePackCircleAlone(_userData, _position, uint16_t(_category), _radiusIndex);
}

void GameSimulationLayer::DestroyCollider(IActor* _holder)
{
    // The body is detached first, so Dispose runs on a holder that no longer refers to one. The
    // holder is used at once and must not be null.
    _holder->AttachBody(nullptr);
    _holder->Dispose();
}

// Board colliders.

b2Body* GameSimulationLayer::CreateBubbleCircle(ActorPackBubble* _bubble, const Vec2& _position,
                                                ColliderFixture** _fixtures, int32_t* _count)
{
    return m_physicsWorld->CreatePackCircle(_bubble, _position, PhysicsWorld::kCategoryBoardBubble, 0, _fixtures,
                                            _count);
}

b2Body* GameSimulationLayer::CreateBubbleCircleAlt(ActorPackBubble* _bubble, const Vec2& _position,
                                                   ColliderFixture** _fixtures, int32_t* _count)
{
    // Builds the same collider as CreateBubbleCircle; a change there changes both.
    return CreateBubbleCircle(_bubble, _position, _fixtures, _count);
}

b2Body* GameSimulationLayer::CreateEmptyCollider(ActorPackBubble* /*_bubble*/, const Vec2& _position,
                                                 ColliderFixture** _fixtures, int32_t* _count)
{
    // Category 0 shares no bit with a mask, so Box2D's mask test rejects its pairings. The user
    // data is null, so the collider doesn't lead back to the bubble; the box is only 2 x 2 pixels.
    return m_physicsWorld->CreatePackBox(nullptr, _position, 0, Vec2(1.0f, 1.0f), Vec2(0.0f, 0.0f), 0.0f, _fixtures,
                                         _count);
}

b2Body* GameSimulationLayer::CreateBubbleBox(ActorPackBubble* _bubble, const Vec2& _position, float _cells,
                                             const Vec2& _centreOffset, float _angle, ColliderFixture** _fixtures,
                                             int32_t* _count)
{
    // Half extents again: two cells give a half width of 2 * kRadius, thus a box 4 * kRadius wide,
    // the length of two neighbouring cells. The height is one cell whatever the length.
    return m_physicsWorld->CreatePackBox(_bubble, _position, PhysicsWorld::kCategoryBoardBubble,
                                         Vec2(_cells * kRadius, kRadius), _centreOffset, _angle, _fixtures, _count);
}

b2Body* GameSimulationLayer::CreateTwoCellBox(ActorPackBubble* _bubble, const Vec2& _position,
                                              ColliderFixture** _fixtures, int32_t* _count)
{
    // The bubble's own cell is the left one. Moving the centre right by kRadius makes the box run
    // from -kRadius to 3 * kRadius around the cell centre.
    return CreateBubbleBox(_bubble, _position, 2.0f, Vec2(kRadius, 0.0f), 0.0f, _fixtures, _count);
}

b2Body* GameSimulationLayer::CreateThreeCellBox(ActorPackBubble* _bubble, const Vec2& _position,
                                                ColliderFixture** _fixtures, int32_t* _count)
{
    // Three cells need no offset, as the bubble sits in the middle one: the box runs from -3 *
    // kRadius to 3 * kRadius.
    return CreateBubbleBox(_bubble, _position, 3.0f, Vec2(0.0f, 0.0f), 0.0f, _fixtures, _count);
}

b2Body* GameSimulationLayer::CreateTriangleUp(ActorPackBubble* _bubble, const Vec2& _position,
                                              ColliderFixture** _fixtures, int32_t* _count)
{
    // The flag is the only difference between the two triangles: false here, true for
    // CreateTriangleDown.
    return m_physicsWorld->CreatePackTriangle(_bubble, _position, false, _fixtures, _count);
}

b2Body* GameSimulationLayer::CreateTriangleDown(ActorPackBubble* _bubble, const Vec2& _position,
                                                ColliderFixture** _fixtures, int32_t* _count)
{
    return m_physicsWorld->CreatePackTriangle(_bubble, _position, true, _fixtures, _count);
}

b2Body* GameSimulationLayer::CreateTwoCellBoxDown(ActorPackBubble* _bubble, const Vec2& _position,
                                                  ColliderFixture** _fixtures, int32_t* _count)
{
    // A slanted pair needs its own offset, because the midpoint between the two cells no longer
    // lies straight beside the bubble. The offset and the sign of the angle belong together and
    // must be changed as a pair.
    return CreateBubbleBox(_bubble, _position, 2.0f, kSlantedDownOffset, -kSlant, _fixtures, _count);
}

b2Body* GameSimulationLayer::CreateTwoCellBoxUp(ActorPackBubble* _bubble, const Vec2& _position,
                                                ColliderFixture** _fixtures, int32_t* _count)
{
    return CreateBubbleBox(_bubble, _position, 2.0f, kSlantedUpOffset, kSlant, _fixtures, _count);
}

b2Body* GameSimulationLayer::CreateThreeCellBoxDown(ActorPackBubble* _bubble, const Vec2& _position,
                                                    ColliderFixture** _fixtures, int32_t* _count)
{
    // The middle cell is the centre of the turn, so the slant needs no offset; only the sign of
    // the angle separates this from CreateThreeCellBoxUp.
    return CreateBubbleBox(_bubble, _position, 3.0f, Vec2(0.0f, 0.0f), -kSlant, _fixtures, _count);
}

b2Body* GameSimulationLayer::CreateThreeCellBoxUp(ActorPackBubble* _bubble, const Vec2& _position,
                                                  ColliderFixture** _fixtures, int32_t* _count)
{
    return CreateBubbleBox(_bubble, _position, 3.0f, Vec2(0.0f, 0.0f), kSlant, _fixtures, _count);
}

b2Body* GameSimulationLayer::CreateChevron(ActorPackBubble* _bubble, const Vec2& _position, bool _mirrored,
                                           ColliderFixture** _fixtures, int32_t* _count)
{
    b2Body* body = m_physicsWorld->CreatePackChevron(_bubble, _position, _mirrored, _fixtures, _count);
    // A simulation holds a body or fixtures, never both: with a body of its
    // own the chevron's fixtures go with it.
    if (body) {
        // The array must come from new[] to match this delete[]. The pointer and count are cleared
        // with it, so the caller can't use or free the fixtures again. Without a body, both
        // outputs stay as PhysicsWorld left them.
        delete[] *_fixtures;
        *_fixtures = nullptr;
        *_count = 0;
    }
    return body;
}

b2Body* GameSimulationLayer::CreateChevronLeft(ActorPackBubble* _bubble, const Vec2& _position,
                                               ColliderFixture** _fixtures, int32_t* _count)
{
    // Left is the unmirrored form; CreateChevronRight passes true for the same shape mirrored.
    return CreateChevron(_bubble, _position, false, _fixtures, _count);
}

b2Body* GameSimulationLayer::CreateChevronRight(ActorPackBubble* _bubble, const Vec2& _position,
                                                ColliderFixture** _fixtures, int32_t* _count)
{
    return CreateChevron(_bubble, _position, true, _fixtures, _count);
}

} // namespace Kelvane::Fizzgrove
