#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/actors/BubbleBase.h"

namespace Kelvane::Engine {
class ColouredPoly;
}

namespace Kelvane::Fizzgrove {

// The node that draws one bubble from its descriptor, placed at its position
// plus an offset (the squash of the pack moves the offset). Until the bubble art
// is in, a bubble is a flat disc: its colour for coloured bubbles, grey for the
// other kinds, nothing for the child cells of linked groups.
class BubbleGraphicsNode : public Engine::Node {
    KELVANE_CLASS(BubbleGraphicsNode, Node)

public:
    // With _useUIScale the art is scaled by the global UI scale.
    explicit BubbleGraphicsNode(bool _useUIScale);

    // Moves the node; any descriptor but the empty one also takes its picture
    // and the gauge strength / fullStrength.
    void SetBubble(const Engine::Vec2& _position, const BubbleBase::BubbleType& _type, bool _playAppear,
                   float _strength, float _fullStrength);
    void RebuildGraphics(const BubbleBase::BubbleType& _type, float _strength, float _fullStrength);
    void SetStrength(float _strength, float _fullStrength);

    using Node::SetPosition;
    void SetPosition(const Engine::Vec2& _position) override;
    using Node::SetVisible;
    // Shows or hides the art.
    void SetVisible(bool _visible) override;
    void SetOffset(const Engine::Vec2& _offset);
    void ResetOffset();

    const BubbleBase::BubbleType& GetBubbleType() const { return m_type; }
    const Engine::Vec2& GetBasePosition() const { return m_position; }
    const Engine::Vec2& GetOffset() const { return m_offset; }
    float GetStrengthRatio() const { return m_strengthRatio; }
    // The disc, shown for every bubble that has art.
    const Engine::ColouredPoly* GetDisc() const { return m_disc; }

private:
    Engine::Node* m_root;
    Engine::ColouredPoly* m_disc;
    BubbleBase::BubbleType m_type;
    Engine::Vec2 m_position;
    Engine::Vec2 m_offset;
    float m_strengthRatio = 1.0f;
};

} // namespace Kelvane::Fizzgrove
