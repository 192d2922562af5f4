#pragma once
#include "source/game/base/Actor.h"
#include "source/game/base/ActorSimulation.h"

namespace Kelvane::Fizzgrove {

// Type parameters only: a wall has no model and no view.
class WallModel : public IActorModel {};
class WallView : public IActorView {};

// The side walls of the play area (actor kind 7). One wall actor is the user
// data of both side edges, whose bodies belong to the physics world. It does
// nothing itself: shots and falling bubbles react to touching it.
class ActorWall : public Actor<WallModel, WallView, ActorSimulation> {
public:
    void Update(float /*_dtMs*/) override {}
    void Collide(ICollideVisitor& _visitor) override { _visitor.OnCollide(this); }
    bool ShouldCollide(ICollideVisitor& _visitor, int32_t _reserved, uint16_t _categoryBits, const b2Vec2* _point,
                       const b2Vec2* _normal) override
    {
        return _visitor.ShouldCollide(this, _reserved, _categoryBits, _point, _normal);
    }
};

} // namespace Kelvane::Fizzgrove
