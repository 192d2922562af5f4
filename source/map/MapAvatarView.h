#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Node.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The node of an avatar on the world map: a root placed at the avatar's point plus
// an offset, holding the avatar's picture centred on it. An animated view's picture
// hops on the spot, so a marker draws the eye.
class MapAvatarView {
public:
    // One hop: its time and height in map units.
    static constexpr uint32_t kHopMs = 900;
    static constexpr float kHopHeight = 12.0f;

    MapAvatarView(uint32_t _pictureId, const Engine::Vec2& _offset = Engine::Vec2(0.0f, 0.0f), bool _animated = false);
    ~MapAvatarView();

    // The root goes to _position + offset.
    void SetPosition(const Engine::Vec2& _position);
    void Show() { m_root->SetVisible(true); }
    void Hide() { m_root->SetVisible(false); }
    Engine::Node* GetNode() const { return m_root.Get(); }
    Engine::Node* GetPicture() const { return m_picture.Get(); }
    const Engine::Vec2& GetOffset() const { return m_offset; }
    bool IsAnimated() const { return m_animated; }
    // _dt in milliseconds; moves the picture of an animated view.
    void Animate(uint32_t _dt);

private:
    Engine::SharedPtr<Engine::Node> m_root;
    Engine::SharedPtr<Engine::Node> m_picture;
    Engine::Vec2 m_offset;
    bool m_animated;
    uint32_t m_animationTime = 0;
};

} // namespace Kelvane::Fizzgrove
