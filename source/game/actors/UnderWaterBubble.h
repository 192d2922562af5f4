#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "source/game/base/PuzzleBoardEffect.h"

#include <cstdint>

namespace Kelvane::Engine {
class FlashPlayerNode;
class Node;
}

namespace Kelvane::Fizzgrove {

class BubbleGraphicsNode;

// A decorative bubble rising through the underwater background: it grows to its size,
// rises speed pixels per 10 ms and bursts in the first update in which its remaining
// lifetime is shorter than the frame; alive until the burst has played.
class UnderWaterBubble {
public:
    static constexpr uint32_t kTexture = 0xEF7E3D6F;
    static constexpr uint32_t kPopAnimation = 0x7EB9E393;

    UnderWaterBubble(Engine::Node* _parent, const Engine::Vec2& _position, uint32_t _lifetimeMs, float _maxScale,
                     float _speed);
    // A bubble that has not burst takes its node out of the parent.
    virtual ~UnderWaterBubble();
    UnderWaterBubble(const UnderWaterBubble&) = delete;
    UnderWaterBubble& operator=(const UnderWaterBubble&) = delete;

    void Update(uint32_t _dtMs);

    bool IsAlive() const { return m_alive; }
    Engine::Node* GetNode() const { return m_node.Get(); }
    Engine::FlashPlayerNode* GetPop() const { return m_pop.Get(); }

private:
    void OnPopFinished();

    Engine::Node* m_parent;
    Engine::SharedPtr<Engine::Node> m_node;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_pop;
    float m_maxScale;
    uint32_t m_lifetimeMs;
    bool m_alive = true;
    Engine::Vec3 m_velocity;
};

// The turn of a spin fruit: plays the spin animation on the fruit at once and, when the
// wait is over, turns the fruit's art to the new direction and ends.
class SpinFruitRotationEffect : public PuzzleBoardEffect {
public:
    static constexpr uint32_t kSpinAnimation = 0xC652A34C;

    SpinFruitRotationEffect(BubbleGraphicsNode* _target, uint32_t _waitMs, float _angle);

    bool Update(uint32_t _dtMs) override;

    // Null before the first update; then the tree's, which drops it when it has played.
    Engine::FlashPlayerNode* GetSpinAnimation() const { return m_spinAnimation; }

private:
    float m_angle;
    BubbleGraphicsNode* m_target;
    Engine::FlashPlayerNode* m_spinAnimation = nullptr;
};

} // namespace Kelvane::Fizzgrove
