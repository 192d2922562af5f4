/*
 * Keeps a pool of square dots that grows on demand and is reused: SetDot places and shows one,
 * HideFrom hides the tail.
 */
#include "source/game/actors/DotsNode.h"

#include "engine/Core/Quaternion.h"
#include "engine/Scenegraph/NodeTransform.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kDotHalfSize = 4.0f;

} // namespace

DotsNode::DotsNode() : m_tween(this) {}

void DotsNode::SetColour(const Engine::Colour& _colour)
{
    // Kept for the dots SetDot makes later.
    m_colour = _colour;
    for (const auto& dot : m_dots)
        dot->SetColour(_colour);
}

void DotsNode::SetDot(uint32_t _index, const Engine::Vec2& _position, float _rotation)
{
    // Fills gaps as well: with two dots, SetDot(4) makes 2, 3 and 4 but places just 4.
    while (m_dots.size() <= _index) {
        Engine::SharedPtr<Engine::ColouredQuad> dot(new Engine::ColouredQuad(m_colour));
        dot->SetRect(-kDotHalfSize, -kDotHalfSize, kDotHalfSize, kDotHalfSize);
        AddChild(dot.Get());
        m_dots.push_back(dot);
    }
    Engine::ColouredQuad& dot = *m_dots[_index];
    dot.SetPosition(_position);
    dot.SetRotation(Engine::Quaternion(Engine::Vec3(0.0f, 0.0f, 1.0f), _rotation));
    dot.SetVisible(true);
    // One past the highest index placed since the last cut by HideFrom, so skipped dots count too.
    if (_index >= m_shown)
        m_shown = _index + 1;
}

void DotsNode::HideFrom(uint32_t _index)
{
    for (uint32_t i = _index; i < m_dots.size(); ++i)
        m_dots[i]->SetVisible(false);
    if (_index < m_shown)
        m_shown = _index;
}

Engine::Vec2 DotsNode::GetDotPosition(uint32_t _index) const
{
    // _index must belong to a dot already made.
    const Engine::Vec3& position = m_dots[_index]->GetTransform()->GetPosition();
    return Engine::Vec2(position.x, position.y);
}

} // namespace Kelvane::Fizzgrove
