#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/game/base/PuzzleBoardEffect.h"

#include <cstdint>

namespace Kelvane::Engine {
class FlashPlayerNode;
class Node;
}

namespace Kelvane::Fizzgrove {

// A timeline animation on a board cell: once its wait is over it joins the
// parent (unless something else gave it a parent) and plays from its start;
// it is over when the animation says it has finished. The effect holds a
// reference to its node; the parent is borrowed.
class PuzzleBoardAnimationEffect : public PuzzleBoardEffect {
public:
    // The animation of that asset id, played once (a missing one is logged and draws nothing).
    PuzzleBoardAnimationEffect(PositionTemplate<short> _cell, uint32_t _delayMs, Engine::Node* _parent,
                               uint32_t _assetId);
    PuzzleBoardAnimationEffect(PositionTemplate<short> _cell, uint32_t _delayMs, Engine::Node* _parent,
                               Engine::FlashPlayerNode* _node);
    // The scene drops the node at its next update.
    ~PuzzleBoardAnimationEffect() override;

    bool Update(uint32_t _dtMs) override;
    void SetPosition(const Engine::Vec2& _position) override;

    Engine::FlashPlayerNode* GetNode() const { return m_node.Get(); }

private:
    void OnFinished();

    Engine::Node* m_parent;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_node;
    bool m_alive = true;
};

} // namespace Kelvane::Fizzgrove
