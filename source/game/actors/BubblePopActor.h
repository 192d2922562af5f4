#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Engine {
class ParticleEffectSet;
}

namespace Kelvane::Fizzgrove {

class FlashPlayerNodeBubblePop;

// The burst of one bubble at a point: a pop animation in the bubble's colour and a short
// puff of particles of its pop texture. Active until both the animation and the particles
// are done; the animation leaves the layer at the next update after that.
class BubblePopActor : public Engine::FlashPlayerNode::IAnimationListener {
public:
    static constexpr int32_t kEmitMs = 100;

    // The puff joins the layer at once; the animation only when started.
    BubblePopActor(const BubbleBase::BubbleType& _type, Engine::Node* _layer, uint32_t _animationId, float _x, float _y);
    ~BubblePopActor() override;
    BubblePopActor(const BubblePopActor&) = delete;
    BubblePopActor& operator=(const BubblePopActor&) = delete;

    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;
    virtual Engine::Vec2 GetPosition() const { return m_position; }
    virtual void SetPosition(const Engine::Vec2& _position);

    // Once: the animation joins the layer.
    void Start();
    void Update(uint32_t _dtMs);
    void SetRotation(float _angle);
    bool IsActive() const { return m_active; }
    bool IsStarted() const { return m_started; }

    Engine::ParticleEffectSet* GetParticles() const { return m_particles.Get(); }
    FlashPlayerNodeBubblePop* GetAnimation() const { return m_animation.Get(); }

private:
    Engine::SharedPtr<Engine::ParticleEffectSet> m_particles;
    Engine::SharedPtr<FlashPlayerNodeBubblePop> m_animation;
    Engine::Node* m_layer;
    uint32_t m_emitTime = kEmitMs;
    bool m_started = false;
    bool m_active = true;
    bool m_animationDone = false;
    bool m_particlesDone = false;
    Engine::Vec2 m_position;
};

} // namespace Kelvane::Fizzgrove
