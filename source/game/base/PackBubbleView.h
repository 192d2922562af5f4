#pragma once
#include "engine/Core/Quaternion.h"
#include "engine/Core/SharedPtr.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/base/IActor.h"

namespace Kelvane::Fizzgrove {

// The view of a board bubble: one graphics node, which the board view puts
// into its layer. Everything forwards to the node.
class PackBubbleView : public IActorView {
public:
    PackBubbleView();

    // The node's base position; it is drawn at that position plus its offset.
    void SetPosition(const Engine::Vec2& _pixels) { m_node->SetPosition(_pixels); }
    const Engine::Vec2& GetPosition() const { return m_node->GetBasePosition(); }
    void SetRotation(const Engine::Quaternion& _rotation) { m_node->Engine::Node::SetRotation(_rotation); }
    void SetVisible(bool _visible) { m_node->SetVisible(_visible); }
    void SetScale(float _scale) { m_node->Engine::Node::SetScale(_scale); }
    void ResetOffset() { m_node->ResetOffset(); }
    void SetStrength(float _strength, float _maxStrength) { m_node->SetStrength(_strength, _maxStrength); }
    BubbleGraphicsNode* GetGraphicsNode() const { return m_node.Get(); }

private:
    Engine::SharedPtr<BubbleGraphicsNode> m_node;
};

} // namespace Kelvane::Fizzgrove
