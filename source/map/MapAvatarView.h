#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Node.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The node of an avatar on the world map: a root placed at the avatar's point plus
// an offset, holding the avatar's picture centred on it.
class MapAvatarView {
public:
    MapAvatarView(uint32_t _pictureId, const Engine::Vec2& _offset = Engine::Vec2(0.0f, 0.0f));
    ~MapAvatarView();

    // The root goes to _position + offset.
    void SetPosition(const Engine::Vec2& _position);
    void Show() { m_root->SetVisible(true); }
    void Hide() { m_root->SetVisible(false); }
    Engine::Node* GetNode() const { return m_root.Get(); }
    Engine::Node* GetPicture() const { return m_picture.Get(); }
    const Engine::Vec2& GetOffset() const { return m_offset; }

private:
    Engine::SharedPtr<Engine::Node> m_root;
    Engine::SharedPtr<Engine::Node> m_picture;
    Engine::Vec2 m_offset;
};

} // namespace Kelvane::Fizzgrove
