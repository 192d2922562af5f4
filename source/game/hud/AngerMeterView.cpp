#include "source/game/hud/AngerMeterView.h"

#include "engine/Scenegraph/Node.h"

namespace Kelvane::Fizzgrove {

AngerMeterView::AngerMeterView(Engine::Node* _parent, const Engine::Vec2& _position, int32_t)
    : m_node(new Engine::Node())
{
    m_node->SetPosition(_position);
    _parent->AddChild(m_node.Get());
}

AngerMeterView::~AngerMeterView()
{
    if (m_node->GetParent() != nullptr)
        m_node->RemoveFromParent();
}

void AngerMeterView::SetScale(float _scale)
{
    m_node->SetScale(_scale);
}

} // namespace Kelvane::Fizzgrove
