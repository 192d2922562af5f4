/*
 * Claims touches that begin inside a circle, telling the callback first and the signal second.
 */
#include "source/game/SwapTargetTouch.h"

#include "source/game/ISwapTargetTouchCB.h"

namespace Kelvane::Fizzgrove {

SwapTargetTouch::SwapTargetTouch(ISwapTargetTouchCB* _callback, const Engine::Vec2& _centre, float _radius)
    : m_callback(_callback), m_squaredRadius(uint32_t(_radius * _radius)), m_centre(_centre)
{
}

bool SwapTargetTouch::IsInside(const Engine::Vec2& _position) const
{
    const float dx = _position.x - float(int32_t(m_centre.x));
    const float dy = _position.y - float(int32_t(m_centre.y));
    // With radius 10 the limit is 100; a squared distance of 100.9 is cut to 100 and still counts.
    return uint32_t(dx * dx + dy * dy) <= m_squaredRadius;
}

bool SwapTargetTouch::OnTouchBegin(const Engine::Vec2& _position)
{
    // Stored on a miss too, so the rest of that touch is not swallowed.
    m_consumed = IsInside(_position);
    if (m_consumed) {
        m_callback->OnSwapTouched(false);
        m_touched.Emit();
    }
    return m_consumed;
}

} // namespace Kelvane::Fizzgrove
