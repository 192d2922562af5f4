/*
 * Moves an avatar over the map by time: MoveAlongPath stores the points and restarts the clock,
 * and each Update advances it, places the view and signals the arrival.
 */
#include "source/map/MapAvatar.h"

namespace Kelvane::Fizzgrove {

MovablePlayerAvatar::MovablePlayerAvatar(uint32_t _pictureId, const Engine::Vec2& _viewOffset, bool _animated)
    : MapAvatar(_pictureId, _viewOffset, _animated)
{
}

void MovablePlayerAvatar::SetPosition(const Engine::Vec2& _position)
{
    m_view.SetPosition(_position);
    m_position = _position;
}

void MovablePlayerAvatar::MoveAlongPath(const std::vector<Engine::Vec2>& _points, uint32_t _durationMs)
{
    if (_points.empty())
        return;
    // GetPath hands out m_path itself, so a walk can be repeated by passing it back; nothing needs
    // copying then.
    if (&_points != &m_path)
        m_path = _points;
    m_walking = true;
    m_position = m_path.front();
    m_duration = _durationMs;
    m_elapsed = 0;
}

void MovablePlayerAvatar::Update(uint32_t _dt)
{
    m_view.Animate(_dt);
    if (!m_walking)
        return;
    // Comparing with the time left caps the clock: at 900 of 1000 ms a step of 200 gives 1000.
    m_elapsed = _dt > m_duration - m_elapsed ? m_duration : m_elapsed + _dt;
    bool arrived = false;
    Engine::Vec2 position;
    if (m_elapsed == m_duration || m_path.size() < 2) {
        position = m_path.back();
        m_walking = false;
        arrived = true;
    } else {
        // Three points in 1000 ms make two legs of 500 ms, so 750 ms is leg 1 at t 0.5.
        const float legTime = float(m_duration) / float(m_path.size() - 1);
        const uint32_t leg = uint32_t(float(m_elapsed) / legTime);
        const float t = (float(m_elapsed) - legTime * float(leg)) / legTime;
        position = m_path[leg] + (m_path[leg + 1] - m_path[leg]) * t;
    }
    SetPosition(position);
    // Emitted last, so a listener may start the next walk from here.
    if (arrived)
        m_arrived.Emit();
}

void MovablePlayerAvatar::Show()
{
    m_view.Show();
}

void MovablePlayerAvatar::Hide()
{
    m_view.Hide();
}

WantedPigMapMarker::WantedPigMapMarker()
    : MovablePlayerAvatar(kPictureId, Engine::Vec2(0.0f, -100.0f), true)
{
}

void WantedPigMapMarker::RemoveFromMap()
{
    m_view.GetNode()->RemoveFromParent();
}

} // namespace Kelvane::Fizzgrove
