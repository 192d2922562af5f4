#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/game/base/ISpecialBubbleAnimationManager.h"

#include <cstdint>

namespace Kelvane::Engine {
class FlashPlayerNode;
class Node;
}

namespace Kelvane::Fizzgrove {

class FlashPlayerNodeFlowerPetal;

// The flower bubble: three leaves, a centre and three petals that close one after another
// as the low byte of the bubble's marker grows (0-1 all open, 2, 3, 4 and more all closed).
// Only petals that change play an animation.
class FlowerAnimationManager : public ISpecialBubbleAnimationManager {
public:
    static constexpr uint32_t kOpenAnimation = 0x5499CEC5;
    static constexpr uint32_t kCloseAnimation = 0xBC60C81D;

    class Petal {
    public:
        Petal();
        virtual ~Petal() = default;

        void Open();
        void Close();

        Engine::Node* GetNode() const { return m_node.Get(); }
        FlashPlayerNodeFlowerPetal* GetAnimation() const { return m_animation.Get(); }
        bool IsOpen() const { return m_open; }

    private:
        // A new petal animation of that asset replaces the current one under the node.
        void SetAnimation(uint32_t _assetId);

        Engine::SharedPtr<Engine::Node> m_node;
        Engine::SharedPtr<FlashPlayerNodeFlowerPetal> m_animation;
        bool m_open = false;
    };

    explicit FlowerAnimationManager(Engine::Node* _parent);
    ~FlowerAnimationManager() override;

    void OnBubbleChanged(const BubbleBase::BubbleType& _type) override;

    Engine::Node* GetRoot() const { return m_root.Get(); }
    const Petal& GetPetal(int32_t _index) const { return m_petals[_index]; }

private:
    Engine::SharedPtr<Engine::Node> m_root;
    Petal m_petals[3];
};

// The splash flower bubble: its looping animation.
class SplashFlowerAnimationManager : public ISpecialBubbleAnimationManager {
public:
    static constexpr uint32_t kAnimationId = 0x0A71DCB1;

    explicit SplashFlowerAnimationManager(Engine::Node* _parent);
    ~SplashFlowerAnimationManager() override;

    void OnBubbleChanged(const BubbleBase::BubbleType& /*_type*/) override {}

    Engine::Node* GetRoot() const { return m_root.Get(); }

private:
    Engine::SharedPtr<Engine::Node> m_root;
};

} // namespace Kelvane::Fizzgrove
