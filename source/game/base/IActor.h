#pragma once
#include "source/game/base/ICollideVisitor.h"
#include "source/game/base/IGameEntity.h"

#include <cstdint>

class b2Body;

namespace Kelvane::Fizzgrove {

class IActorSimulation;
class PhysicsWorld;

// Base of actor models (game data).
class IActorModel {
public:
    virtual ~IActorModel() = default;
};

// Base of actor views; a view owns its scene-graph nodes, the actor owns the view.
class IActorView {
public:
    virtual ~IActorView() = default;
};

// Everything in a level that moves, collides or takes part in physics: a
// model, a view and a simulation joined, kept by an entity manager (or by its
// owner) and reacting to contacts through the double dispatch of
// ICollideVisitor. Every fixture of an actor carries the actor, as an IActor*,
// in its Box2D user data.
class IActor : public IGameEntity, public ICollideVisitor {
public:
    using ICollideVisitor::ShouldCollide;

    // Calls the visitor's OnCollide for this actor's kind, passing itself.
    virtual void Collide(ICollideVisitor& _visitor) = 0;
    // Calls the visitor's ShouldCollide for this actor's kind, passing itself
    // and the other arguments unchanged; returns its answer.
    virtual bool ShouldCollide(ICollideVisitor& _visitor, int32_t _reserved, uint16_t _categoryBits,
                               const b2Vec2* _point, const b2Vec2* _normal) = 0;
    // The actor owns the simulation from then on.
    virtual void SetSimulation(PhysicsWorld* _world, IActorSimulation* _simulation) = 0;
    // Hands a body to the simulation, which destroys what it held.
    virtual void AttachBody(b2Body* _body) = 0;
    // Each called once, right after construction; the actor owns what it is given.
    virtual void SetModel(IActorModel* _model) = 0;
    virtual void SetView(IActorView* _view) = 0;
    virtual IActorView* GetView() = 0;
};

} // namespace Kelvane::Fizzgrove
