/*
 * Claims an enabled touch that begins inside the area and passes its release point on.
 */
#include "source/game/FingerBombTouch.h"

namespace Kelvane::Fizzgrove {

bool FingerBombTouch::OnTouchBegin(const Engine::Vec2& _position)
{
    if (!m_enabled)
        return false;
    m_held = _position.x >= 0.0f && _position.x <= float(m_width) && _position.y >= 0.0f &&
             _position.y <= float(m_height);
    return m_held;
}

bool FingerBombTouch::OnTouchEnd(const Engine::Vec2& _position)
{
    if (!m_held)
        return false;
    // The release point is not tested against the area, nor is m_enabled read again.
    m_callback->OnFingerBomb(_position);
    m_held = false;
    return true;
}

} // namespace Kelvane::Fizzgrove
