/*
 * Turns touches on a bone's widget into clicks. A touch presses and shrinks the button, moving off
 * it ends the press for the rest of that touch, and a release while still pressed emits the
 * signal.
 */
#include "engine/Spine/SpineButton.h"

#include "engine/Scenegraph/NodeExtents.h"

namespace Kelvane::Fizzgrove {

SpineButton::SpineButton(Engine::SpineObject* _skeleton, spBone* _bone)
    : SpineWidget(_skeleton, _bone)
{
}

bool SpineButton::OnTouchBegin(const Engine::Vec2& /*_touch*/, const Engine::Vec2& /*_local*/)
{
    m_pressed = true;
    // The base method is called directly, since the override would apply the pressed scale twice:
    // 0.9 times 0.9 gives 0.81.
    SpineWidget::SetScale(m_pressedScale);
    return true;
}

void SpineButton::OnTouchMove(const Engine::Vec2& /*_touch*/, const Engine::Vec2& _local)
{
    if (!m_pressed || HitTest(_local))
        return;
    m_pressed = false;
    SpineWidget::SetScale(1.0f);
}

void SpineButton::OnTouchEnd(const Engine::Vec2& /*_touch*/, const Engine::Vec2& /*_local*/, bool /*_cancelled*/)
{
    SpineWidget::SetScale(1.0f);
    if (!m_pressed)
        return;
    // Cleared before the signal, so a handler finds the button released and can set an unshrunk
    // scale.
    m_pressed = false;
    m_onClicked.Emit(this);
}

void SpineButton::SetScale(float _scale)
{
    SpineWidget::SetScale(m_pressed ? _scale * m_pressedScale : _scale);
}

void SpineButton::SetScale(const Engine::Vec3& _scale)
{
    SpineWidget::SetScale(m_pressed ? _scale * m_pressedScale : _scale);
}

void SpineButton::ExpandHitArea(int32_t _margin)
{
    const Engine::Rect* box = Engine::RectOf(GetExtents());
    if (box == nullptr)
        return;
    const Engine::Rect rect = *box;
    const float margin = float(_margin);
    // A margin of 10 turns a box of 100 by 50 into one of 120 by 70.
    SetExtents(Engine::Rect{rect.minX - margin, rect.minY - margin, rect.maxX + margin, rect.maxY + margin});
}

} // namespace Kelvane::Fizzgrove
