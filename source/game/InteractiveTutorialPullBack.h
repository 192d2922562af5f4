#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/game/InteractiveTutorialManager.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class FlashPlayerNodePullBackTutorial;

// The hand showing how to pull the launcher back, hidden until started.
class InteractiveTutorialPullBack : public IInteractiveTutorial {
public:
    static constexpr uint32_t kAnimationAsset = 0x08916A0B;
    static constexpr int32_t kPlayMode = 2;
    static constexpr float kX = 320.0f;
    static constexpr float kY = 925.0f;

    explicit InteractiveTutorialPullBack(Engine::Node* _parent);
    // Takes the animation out of the parent.
    ~InteractiveTutorialPullBack() override;

    void Start() override;
    void Stop() override;

    FlashPlayerNodePullBackTutorial* GetAnimationNode() const { return m_animation.Get(); }

private:
    Engine::Node* m_parent;
    Engine::SharedPtr<FlashPlayerNodePullBackTutorial> m_animation;
};

} // namespace Kelvane::Fizzgrove
