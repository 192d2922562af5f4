#pragma once
#include "engine/Core/Vector.h"
#include "source/game/levelfile/BubbleBase.h"

namespace Kelvane::Fizzgrove {

class ActorBucket;
class ActorFallingBubble;
class ActorPegDragon;

// What a falling bubble reports to the game; the bubble uses no answer.
class IFallingBubbleCollidedCB {
public:
    virtual void OnHitBucket(ActorFallingBubble* _bubble, ActorBucket* _bucket) = 0;
    virtual void OnHitPegDragon(ActorFallingBubble* _bubble, ActorPegDragon* _dragon) = 0;
    // The end timer of a breaking bubble ran out; _angle in radians.
    virtual void OnDestroyed(const Engine::Vec2& _position, const BubbleBase::BubbleType& _type, float _angle,
                             float _delay) = 0;
    // Vanished into a collecting bucket, or a bubble's end timer ran out (pigs only react).
    virtual void OnCollected(ActorFallingBubble* _bubble) = 0;
    // The art's timeline of a kind-3 or kind-10 bubble finished playing.
    virtual void OnViewEvent(ActorFallingBubble* _bubble) = 0;

protected:
    ~IFallingBubbleCollidedCB() = default;
};

} // namespace Kelvane::Fizzgrove
