#pragma once
#include "engine/Scenegraph/Node.h"

namespace Kelvane::Engine {
class ColouredQuad;
}

namespace zcs::ads {

class OverlayText;

// Draws the card a stand-in ad network shows while its ad is on screen: the whole screen in the
// network's colour, its name in the middle and a close control at the top right. It swallows every touch while a card
// shows; a touch that ends on the close control closes the card.
class AdCardNode : public Kelvane::Engine::Node {
    KELVANE_CLASS(AdCardNode, Kelvane::Engine::Node)

public:
    static constexpr float kCloseSize = 44.0f;  // points
    static constexpr float kCloseMargin = 8.0f; // points

    AdCardNode();

    bool Update() override;
    bool HitTest(const Kelvane::Engine::Vec2& _local) override;
    bool OnTouchBegin(const Kelvane::Engine::Vec2& _touch, const Kelvane::Engine::Vec2& _local) override;
    void OnTouchEnd(const Kelvane::Engine::Vec2& _touch, const Kelvane::Engine::Vec2& _local, bool _cancelled) override;

    // The close control in screen pixels for a screen of that size and scale.
    static Kelvane::Engine::Rect closeRect(float _width, float _height, float _scale);
    // The network's name as the card shows it.
    const OverlayText& getName() const { return *m_name; }

private:
    Kelvane::Engine::ColouredQuad* m_card;
    Kelvane::Engine::ColouredQuad* m_close;
    Kelvane::Engine::ColouredQuad* m_cross;
    OverlayText* m_name;
};

} // namespace zcs::ads
