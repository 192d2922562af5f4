#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>
#include <limits>

namespace Kelvane::Fizzgrove {

// Pans and zooms over a map of a given size: the map manager feeds it the view size,
// resets it once and updates it every frame. With its map size and bounds at zero the
// camera stays at the origin; whoever wants panning sets them.
class MapCamera {
public:
    static constexpr float kReferenceZoom = 1.2f;
    // Zoom change per millisecond.
    static constexpr float kZoomRate = 0.002f;
    // The fling keeps this share of its speed each frame.
    static constexpr float kFlingDecay = 0.8f;

    explicit MapCamera(const Engine::Vec2& _viewSize) : m_viewSize(_viewSize) {}

    void Reset() { SetCentre(0.0f, 0.0f); }
    // Places the map so that (_x, _y) is its offset, clamped to the map's bounds.
    void SetCentre(float _x, float _y);
    // _dt in milliseconds: the zoom, then the fling.
    void Update(float _dt);
    void UpdateZoom(float _dt);
    void UpdateFling();

    void SetZoom(float _zoom) { m_zoom = _zoom; }
    void SetTargetZoom(float _zoom) { m_targetZoom = _zoom; }
    void SetVelocity(const Engine::Vec2& _velocity) { m_velocity = _velocity; }
    void SetMapSize(const Engine::Vec2& _size) { m_mapSize = _size; }
    void SetMinBound(const Engine::Vec2& _bound) { m_minBound = _bound; }
    float GetZoom() const { return m_zoom; }
    const Engine::Vec2& GetVelocity() const { return m_velocity; }
    const Engine::Vec2& GetPosition() const { return m_position; }
    const Engine::Vec2& GetCentre() const { return m_centre; }

private:
    float m_referenceZoom = kReferenceZoom;
    float m_zoom = kReferenceZoom;
    float m_targetZoom = kReferenceZoom;
    Engine::Vec2 m_velocity{0.0f, 0.0f};
    Engine::Vec2 m_minBound{0.0f, 0.0f};
    Engine::Vec2 m_mapSize{0.0f, 0.0f};
    Engine::Vec2 m_zoomAnchor{0.0f, 0.0f};
    Engine::Vec2 m_zoomAnchorOffset{0.0f, 0.0f};
    Engine::Vec2 m_viewSize;
    Engine::Vec2 m_position{0.0f, 0.0f};
    Engine::Vec2 m_centre{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
};

} // namespace Kelvane::Fizzgrove
