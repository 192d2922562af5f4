#pragma once
#include <cstdint>

namespace Kelvane::Engine {
class TextureDrawer;
}

namespace Kelvane::Fizzgrove {

// A meter's fill picture that grows upwards from its bottom edge: the drawer
// shows the bottom share of its region over the bottom share of the rectangle
// it had when this was made. The drawer belongs to the meter's nodes.
class VerticalFill {
public:
    explicit VerticalFill(Engine::TextureDrawer* _drawer);

    // _share from 0 (hidden) to 1 (whole picture); clamped.
    void SetShare(float _share);

private:
    Engine::TextureDrawer* m_drawer;
    float m_minX = 0.0f;
    float m_maxX = 0.0f;
    float m_bottom = 0.0f;
    float m_height = 0.0f;
    uint16_t m_texelTop = 0;
    uint16_t m_texelHeight = 0;
};

} // namespace Kelvane::Fizzgrove
