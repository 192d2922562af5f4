#pragma once
#include "engine/Core/Vector.h"
#include "source/game/base/Actor.h"
#include "source/game/base/ActorSimulation.h"

namespace Kelvane::Fizzgrove {

// Type parameters only: the ceiling has no model and no view.
class CeilingModel : public IActorModel {};
class CeilingView : public IActorView {};

// The ceiling's bodies: the main box, which it owns, and the guard box, which
// stays in the world until the world goes.
class ActorCeilingSimulation : public ActorSimulation {
public:
    ActorCeilingSimulation(b2World* _world, b2Body* _mainBody, b2Body* _guardBody)
        : ActorSimulation(_world, _mainBody)
        , m_guardBody(_guardBody)
    {
    }
    virtual b2Body* GetGuardBody() { return m_guardBody; }

private:
    b2Body* m_guardBody;
};

// The ceiling above the board (actor kind 8): a static main box 10 pixels
// tall whose lower edge the game moves between two heights (shots stop at it),
// and a kinematic guard box 60 pixels tall that the board manager keeps above
// the board's top row (falling bubbles bounce off it). Both boxes span the
// screen's width and have their origin at their lower-left corner.
class ActorCeiling : public Actor<CeilingModel, CeilingView, ActorCeilingSimulation> {
public:
    static constexpr uint16_t kCategoryGuard = 0x0001;

    // Both boxes are built with their lower edge at _ceilingY (screen pixels).
    ActorCeiling(PhysicsWorld* _physics, float _ceilingY, float _raisedY, float _width);

    void Update(float /*_dtMs*/) override {}
    void Collide(ICollideVisitor& _visitor) override { _visitor.OnCollide(this); }
    bool ShouldCollide(ICollideVisitor& _visitor, int32_t _reserved, uint16_t _categoryBits, const b2Vec2* _point,
                       const b2Vec2* _normal) override
    {
        return _visitor.ShouldCollide(this, _reserved, _categoryBits, _point, _normal);
    }

    // Move the main box's lower edge to the raised or the normal height.
    void MoveToRaised() { PlaceBody(m_simulation->GetBody(), m_raisedY); }
    void MoveToNormal() { PlaceBody(m_simulation->GetBody(), m_ceilingY); }
    // Moves a body's origin (a box's lower-left corner) to screen height _y at x = 0.
    void PlaceBody(b2Body* _body, float _y);
    // The guard body's origin in screen pixels.
    Engine::Vec2 GetGuardScreenPosition() const;

private:
    float m_ceilingY;
    float m_raisedY;
};

} // namespace Kelvane::Fizzgrove
