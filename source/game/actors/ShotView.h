#pragma once
#include "source/game/actors/BubbleActor.h"
#include "source/game/base/IActor.h"

namespace Kelvane::Fizzgrove {

// The shot's data: the launcher's speed factor, 0 to 1.
class ShotModel : public IActorModel {
public:
    explicit ShotModel(float _speed) : m_speed(_speed) {}
    float GetSpeed() const { return m_speed; }

private:
    float m_speed;
};

// The flying shot's bubble under the factory's node, with its particle trail.
// It counts the bounces the game reports.
class ShotView : public IActorView, public CannonBallActor {
public:
    ShotView(Engine::Node* _parent, const BubbleType& _type, const Engine::Vec2& _position, float _value)
        : CannonBallActor(_parent, _type, _position.x, _position.y, _value)
    {
    }

    void AddBounce() { ++m_bounces; }
    int32_t GetBounceCount() const { return m_bounces; }

private:
    int32_t m_bounces = 0;
};

} // namespace Kelvane::Fizzgrove
