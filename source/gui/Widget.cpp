/*
 * Keeps a widget's size and owns its two animators.
 */
#include "source/gui/Widget.h"

#include "engine/Animation/NodeAnimator.h"

namespace Kelvane::Fizzgrove {

Widget::~Widget()
{
    delete m_introAnimator;
    delete m_outroAnimator;
}

void Widget::SetSize(const Engine::Vec2& _size)
{
    Node::SetSize(_size);
    // GetSize returns this copy, so it must follow the node's size.
    m_size = _size;
}

void Widget::SetAnimators(Engine::NodeAnimator* _intro, Engine::NodeAnimator* _outro)
{
    // Deleting null does nothing, so a first call needs no check.
    delete m_introAnimator;
    delete m_outroAnimator;
    m_introAnimator = _intro;
    m_outroAnimator = _outro;
}

} // namespace Kelvane::Fizzgrove
