/*
 * Builds the side edges and the ceiling actor once, then only moves the ceiling between two
 * heights fixed at construction. Each move records the new height here before telling the ceiling
 * actor, so readers of the current height get the target at once.
 */
#include "source/game/actors/PlayAreaWalls.h"

#include "source/game/base/PhysicsWorld.h"
#include "source/game/actors/ActorCeiling.h"
#include "source/game/actors/ActorWall.h"

namespace Kelvane::Fizzgrove {

using Engine::Vec2;

namespace {

constexpr float kCeilingRaise = 20.0f;
constexpr float kWallsAboveScreen = 200.0f;

} // namespace

PlayAreaWalls::PlayAreaWalls(PhysicsWorld* _physics, const Vec2& _screenSize, float _topY)
    : m_wall(new ActorWall())
    , m_ceiling(new ActorCeiling(_physics, _topY, _topY - kCeilingRaise, _screenSize.x))
    , m_currentCeilingY(_topY)
    , m_normalY(_topY)
    , m_raisedY(_topY - kCeilingRaise)
    , m_width(_screenSize.x)
{
    // Both edges belong to the same wall actor, so the two sides are not told apart by it.
    for (const float x : {0.0f, _screenSize.x})
        _physics->CreateEdge(m_wall, false, b2_staticBody, Vec2(x, -kWallsAboveScreen), Vec2(x, _screenSize.y));
}

PlayAreaWalls::~PlayAreaWalls()
{
    delete m_wall;
    delete m_ceiling;
}

void PlayAreaWalls::RaiseCeiling()
{
    m_currentCeilingY = m_raisedY;
    m_ceiling->MoveToRaised();
}

void PlayAreaWalls::LowerCeiling()
{
    m_currentCeilingY = m_normalY;
    m_ceiling->MoveToNormal();
}

} // namespace Kelvane::Fizzgrove
