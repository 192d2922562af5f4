/*
 * Creates the ceiling's two boxes and converts between their world positions and screen pixels.
 * Both bodies go into one simulation, so moves and queries reach them through it.
 */
#include "source/game/actors/ActorCeiling.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kMainHeight = 10.0f;
constexpr float kGuardHeight = 60.0f;

} // namespace

ActorCeiling::ActorCeiling(PhysicsWorld* _physics, float _ceilingY, float _raisedY, float _width)
    : m_ceilingY(_ceilingY)
    , m_raisedY(_raisedY)
{
    // The boxes share their lower edge: with _ceilingY at 100 the main box spans 90 to 100 and the
    // guard 40 to 100.
    b2Body* main = _physics->CreateCeiling(this, PhysicsWorld::kCategoryCeiling, b2_staticBody, 0.0f,
                                           _ceilingY - kMainHeight, _width, _ceilingY);
    b2Body* guard = _physics->CreateCeiling(this, kCategoryGuard, b2_kinematicBody, 0.0f, _ceilingY - kGuardHeight,
                                            _width, _ceilingY);
    SetSimulation(_physics, new ActorCeilingSimulation(_physics->GetB2World(), main, guard));
}

void ActorCeiling::PlaceBody(b2Body* _body, float _y)
{
    _body->SetTransform(m_world->ScreenToWorldXY(0.0f, _y), 0.0f);
}

Engine::Vec2 ActorCeiling::GetGuardScreenPosition() const
{
    return m_world->WorldToScreenCentred(m_simulation->GetGuardBody()->GetPosition());
}

} // namespace Kelvane::Fizzgrove
