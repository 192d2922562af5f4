#include "source/map/MapAvatarView.h"

#include "engine/Drawers/WidgetDrawer.h"

namespace Kelvane::Fizzgrove {

MapAvatarView::MapAvatarView(uint32_t _pictureId, const Engine::Vec2& _offset)
    : m_root(new Engine::Node())
    , m_offset(_offset)
{
    m_picture = Engine::SharedPtr<Engine::Node>(Engine::TextureDrawer::Create(_pictureId));
    m_root->AddChild(m_picture.Get());
}

MapAvatarView::~MapAvatarView()
{
    m_root->RemoveFromParent();
}

void MapAvatarView::SetPosition(const Engine::Vec2& _position)
{
    m_root->SetPosition(_position + m_offset);
}

} // namespace Kelvane::Fizzgrove
