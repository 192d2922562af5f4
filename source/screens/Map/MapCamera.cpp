/*
 * Turns a requested map offset into a clamped position and centre, and animates zoom and fling by
 * calling that same SetCentre, so both stay within the bounds.
 */
#include "source/screens/Map/MapCamera.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

void MapCamera::SetCentre(float _x, float _y)
{
    // The furthest offset that keeps the view filled: a map 2000 wide at zoom 1.2 in a view 1000
    // wide gives 1400.
    const Engine::Vec2 limit(std::max(m_mapSize.x * m_zoom - m_viewSize.x, m_minBound.x),
                             std::max(m_mapSize.y * m_zoom - m_viewSize.y, m_minBound.y));
    const Engine::Vec2 lower = m_minBound * m_zoom;
    // std::clamp needs lower <= upper; the limit is raised to minBound, not minBound x zoom.
    const Engine::Vec2 p(std::min(std::max(-_x, lower.x), std::max(limit.x, lower.x)),
                         std::min(std::max(-_y, lower.y), std::max(limit.y, lower.y)));
    m_centre = (p + m_viewSize / 2.0f) / m_zoom;
    m_position = -p;
}

void MapCamera::Update(float _dt)
{
    UpdateZoom(_dt);
    UpdateFling();
}

void MapCamera::UpdateZoom(float _dt)
{
    if (m_zoom == m_targetZoom)
        return;
    const float step = _dt * kZoomRate;
    m_zoom = m_zoom < m_targetZoom ? std::min(m_zoom + step, m_targetZoom) : std::max(m_zoom - step, m_targetZoom);
    const Engine::Vec2 centre = m_zoomAnchor - (m_zoomAnchor - m_zoomAnchorOffset) * (m_zoom / m_referenceZoom);
    SetCentre(centre.x, centre.y);
}

void MapCamera::UpdateFling()
{
    if (m_velocity.x * m_velocity.x + m_velocity.y * m_velocity.y > 1.0f) {
        m_velocity *= kFlingDecay;
        // SetCentre negates its input, so subtracting here adds the velocity to the offset: a
        // speed of 10 moves it 8, then 6.4.
        const Engine::Vec2 next = m_position - m_velocity;
        SetCentre(next.x, next.y);
    } else {
        m_velocity = Engine::Vec2(0.0f, 0.0f);
    }
}

} // namespace Kelvane::Fizzgrove
