#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/game/base/PuzzleBoardEffect.h"

namespace Kelvane::Engine {
class FlashPlayerNode;
class Node;
}

namespace Kelvane::Fizzgrove {

// The flash of a triggered lava bubble on its cell: after its wait the animation
// slides right for 200 ms at full size, then shrinks away over 400 ms.
class LavaTriggerEffect : public PuzzleBoardEffect {
public:
    static constexpr uint32_t kAnimationId = 0x6F5454D3;

    LavaTriggerEffect(PositionTemplate<short> _cell, uint32_t _waitMs, Engine::Node* _container, float _baseRotation);
    // The scene drops the animation and the own node at its next update.
    ~LavaTriggerEffect() override;

    bool Update(uint32_t _dtMs) override;
    void SetPosition(const Engine::Vec2& _position) override;
    void SetRotation(float _angle) override;

    Engine::Node* GetNode() const { return m_node.Get(); }
    Engine::FlashPlayerNode* GetAnimation() const { return m_animation.Get(); }
    int32_t GetPhase() const { return m_phase; }

private:
    Engine::Node* m_container;
    Engine::SharedPtr<Engine::Node> m_node;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_animation;
    int32_t m_phase = 0;
    int32_t m_elapsed = 0;
    float m_baseRotation;
    bool m_alive = true;
    bool m_started = false;
};

} // namespace Kelvane::Fizzgrove
