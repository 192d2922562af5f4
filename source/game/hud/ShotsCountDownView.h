#pragma once
#include "engine/Core/Vector.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

// The shot-limited counterpart of the timer countdown view: no visuals of its
// own; it hides the animations it listens to once they finish. The level owns it.
class ShotsCountDownView : public Engine::FlashPlayerNode::IAnimationListener {
public:
    ShotsCountDownView(const Engine::Vec2& _viewSize, Engine::Node* /*_parent*/) : m_viewSize(_viewSize) {}

    void Update(uint32_t /*_dtMs*/) {}
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override
    {
        _node->SetVisible(false);
        _node->Stop();
    }

private:
    Engine::Vec2 m_viewSize;
};

} // namespace Kelvane::Fizzgrove
