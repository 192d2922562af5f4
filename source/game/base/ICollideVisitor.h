#pragma once
#include <cstdint>

struct b2Vec2;

namespace Kelvane::Fizzgrove {

class IActor;
class ActorFallingBubble;
class ActorPegDragon;
class ActorBucket;
class ActorBucketBorder;
class ActorShot;
class ActorPackBubble;
class ActorWall;
class ActorCeiling;

// One handler pair per actor kind: 0 reserved (no actor of the game
// dispatches to it; test probes do), 1 falling bubble, 2 peg dragon, 3 bucket,
// 4 bucket border, 5 shot, 6 board bubble, 7 wall, 8 ceiling. For a contact
// between A and B, A's Collide runs B's handler for A's kind: B learns that it
// touched an A. By default nothing happens and the contact is solved.
//
// ShouldCollide decides whether a contact is solved this step. _reserved is 0;
// _categoryBits is a fixture's filter category (in contact solving the
// receiving visitor's own fixture's); point and normal are in metres.
class ICollideVisitor {
public:
    virtual void OnCollide(IActor*) {}
    virtual void OnCollide(ActorFallingBubble*) {}
    virtual void OnCollide(ActorPegDragon*) {}
    virtual void OnCollide(ActorBucket*) {}
    virtual void OnCollide(ActorBucketBorder*) {}
    virtual void OnCollide(ActorShot*) {}
    virtual void OnCollide(ActorPackBubble*) {}
    virtual void OnCollide(ActorWall*) {}
    virtual void OnCollide(ActorCeiling*) {}

    virtual bool ShouldCollide(IActor*, int32_t, uint16_t, const b2Vec2*, const b2Vec2*) { return true; }
    virtual bool ShouldCollide(ActorFallingBubble*, int32_t, uint16_t, const b2Vec2*, const b2Vec2*) { return true; }
    virtual bool ShouldCollide(ActorPegDragon*, int32_t, uint16_t, const b2Vec2*, const b2Vec2*) { return true; }
    virtual bool ShouldCollide(ActorBucket*, int32_t, uint16_t, const b2Vec2*, const b2Vec2*) { return true; }
    virtual bool ShouldCollide(ActorBucketBorder*, int32_t, uint16_t, const b2Vec2*, const b2Vec2*) { return true; }
    virtual bool ShouldCollide(ActorShot*, int32_t, uint16_t, const b2Vec2*, const b2Vec2*) { return true; }
    virtual bool ShouldCollide(ActorPackBubble*, int32_t, uint16_t, const b2Vec2*, const b2Vec2*) { return true; }
    virtual bool ShouldCollide(ActorWall*, int32_t, uint16_t, const b2Vec2*, const b2Vec2*) { return true; }
    virtual bool ShouldCollide(ActorCeiling*, int32_t, uint16_t, const b2Vec2*, const b2Vec2*) { return true; }

protected:
    ~ICollideVisitor() = default;
};

} // namespace Kelvane::Fizzgrove
