#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>

struct b2Vec2;

namespace Kelvane::Fizzgrove {

class ActorCeiling;
class ActorPackBubble;
class ActorShot;
class ActorWall;
class IActor;

// What a flying shot asks and tells the game. Positions are screen pixels;
// contact points and normals metres.
class IShotCollidedCB {
public:
    // The cell under the point holds no bubble.
    virtual bool IsCellFreeAt(const Engine::Vec2& _pixels) = 0;
    virtual bool CanAttachAt(ActorShot* _shot) = 0;
    virtual void OnShotLanded(ActorShot* _shot, IActor* _other, bool _attach) = 0;
    // The ceiling of a spin level; the answer is the contact's.
    virtual bool OnShotBounced(ActorShot* _shot, IActor* _other) = 0;
    virtual bool OnShotHitWall(ActorShot* _shot, ActorWall* _wall) = 0;
    // True: the shot stops.
    virtual bool OnShotHitBubble(ActorShot* _shot, ActorPackBubble* _bubble, const b2Vec2* _point,
                                 const b2Vec2* _normal) = 0;
    virtual void OnShotDone(ActorShot* _shot) = 0;
    virtual void OnShotDeflected(ActorShot* _shot, ActorPackBubble* _bubble) = 0;
    // The free cell along the segment, when there is one.
    virtual bool FindFreeCellOnSegment(const Engine::Vec2& _fromPixels, const Engine::Vec2& _toPixels,
                                       int32_t* _cell) = 0;
    // A multi-cell piece of kind 21 or 22 was struck.
    virtual void OnShotHitPiece(ActorShot* _shot, ActorPackBubble* _bubble, const b2Vec2* _point,
                                const b2Vec2* _normal) = 0;
    virtual bool IsSpinLevel() = 0;
    virtual int32_t GetBoardMode() = 0;

protected:
    ~IShotCollidedCB() = default;
};

} // namespace Kelvane::Fizzgrove
