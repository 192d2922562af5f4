/*
 * Draws a rectangle as a single quad with one colour per corner. The setters just store values;
 * Draw first brings the alpha bytes in line with the scene's current draw alpha, then hands the
 * corners' world positions to the draw call. Positions and colours share one corner order, so
 * colour 2 belongs to position 2.
 */
#include "engine/Scenegraph/ColouredQuad.h"

#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/Material.h"

namespace Kelvane::Engine {

namespace {

// Truncates: 0.5 gives 127.5 and so 127, 1.0 gives 255.
uint8_t AlphaByte(float _alpha)
{
    return uint8_t(int32_t(_alpha * 255.0f));
}

} // namespace

const MaterialTable& ColouredQuad::GetMaterials()
{
    static const MaterialTable s_materials;
    return s_materials;
}

ColouredQuad::ColouredQuad(const Colour& _colour)
{
    ColouredQuad::SetColour(_colour);
}

Object* ColouredQuad::Clone() const
{
    auto* copy = new ColouredQuad(m_colours[0]);
    copy->SetRect(m_x0, m_y0, m_x1, m_y1);
    // Not known yet: the first draw applies the render alpha of its time.
    copy->m_renderAlpha = -1.0f;
    return copy;
}

void ColouredQuad::SetColourAlpha(float _alpha)
{
    for (Colour& colour : m_colours)
        colour.a = AlphaByte(_alpha);
}

void ColouredQuad::SetColour(const Colour& _colour)
{
    for (Colour& colour : m_colours)
        colour = _colour;
}

void ColouredQuad::SetCornerColours(const Colour& _topLeft, const Colour& _topRight, const Colour& _bottomLeft,
                                    const Colour& _bottomRight)
{
    m_colours[0] = _topLeft;
    m_colours[1] = _topRight;
    m_colours[2] = _bottomLeft;
    m_colours[3] = _bottomRight;
}

void ColouredQuad::SetRect(float _x0, float _y0, float _x1, float _y1)
{
    m_x0 = _x0;
    m_y0 = _y0;
    m_x1 = _x1;
    m_y1 = _y1;
}

void ColouredQuad::FollowDrawAlpha()
{
    // Overwrites the alpha bytes instead of multiplying them. m_renderAlpha starts at 1, so
    // colours drawn only at full alpha keep the alpha they were set with.
    if (s_drawAlpha != m_renderAlpha) {
        m_renderAlpha = s_drawAlpha;
        SetColourAlpha(s_drawAlpha);
    }
}

void ColouredQuad::Draw()
{
    FollowDrawAlpha();
    // The negated comparison skips a NaN size as well as an empty or reversed rectangle.
    if (!(m_x1 - m_x0 > 0.0f) || !(m_y1 - m_y0 > 0.0f))
        return;
    const Mtx44& m = GetWorldTransform();
    const Vec2 corners[4] = {m.TransformPoint(Vec2(m_x0, m_y0)), m.TransformPoint(Vec2(m_x1, m_y0)),
                             m.TransformPoint(Vec2(m_x0, m_y1)), m.TransformPoint(Vec2(m_x1, m_y1))};
    DrawCall::AddQuad(GetMaterials().Get(m_materialIndex), m[11], m_colours, nullptr, corners);
}

} // namespace Kelvane::Engine
