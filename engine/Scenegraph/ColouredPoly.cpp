/*
 * Draws a filled polygon from points given in outline order. AddPoint keeps the points, vertex
 * colours and a zig-zag index strip in step, the colour setters rewrite the vertex colours, and
 * Draw turns the strip into an indexed triangle list with transformed positions.
 */
#include "engine/Scenegraph/ColouredPoly.h"

#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/Material.h"

namespace Kelvane::Engine {

const MaterialTable& ColouredPoly::GetMaterials()
{
    static const MaterialTable s_materials;
    return s_materials;
}

ColouredPoly::ColouredPoly(const Colour& _colour)
{
    ColouredPoly::SetColour(_colour);
}

void ColouredPoly::AddPoint(const Vec2& _point)
{
    m_points.Add(_point);
    m_vertexColours.Add(m_colour);
    m_indices.Add(0);
    // Indices are taken from both ends in turn: five points give 0 4 1 3 2, whose neighbouring
    // triples fill a convex outline. The order depends on the number of points, so the whole strip
    // is rewritten for each new one.
    const auto n = uint16_t(m_points.GetCount());
    uint16_t low = 0;
    uint16_t high = uint16_t(n - 1);
    for (uint16_t i = 0; i < n; ++i)
        m_indices[i] = (i % 2 == 0) ? low++ : high--;
}

Object* ColouredPoly::Clone() const
{
    auto* copy = new ColouredPoly(m_colour);
    for (const Vec2& point : m_points)
        copy->AddPoint(point);
    return copy;
}

void ColouredPoly::SetColourAlpha(float _alpha)
{
    // The fraction is cut off, not rounded: 0.5 gives 127 and 1.0 gives 255.
    const auto alpha = uint8_t(int32_t(_alpha * 255.0f));
    for (Colour& colour : m_vertexColours)
        colour.a = alpha;
    m_colour.a = alpha;
}

void ColouredPoly::SetColour(const Colour& _colour)
{
    m_colour = _colour;
    for (Colour& colour : m_vertexColours)
        colour = _colour;
}

void ColouredPoly::Draw()
{
    // Vertex alphas are rewritten just when the draw alpha differs from the one last applied here.
    if (s_drawAlpha != m_renderAlpha) {
        m_renderAlpha = s_drawAlpha;
        SetColourAlpha(s_drawAlpha);
    }
    const uint32_t n = m_points.GetCount();
    if (n < 3)
        return;
    // The zig-zag strip as a triangle list: (s0 s1 s2), (s1 s2 s3), ...
    const uint32_t triangleIndices = 3 * (n - 2);
    // Checked before a call is added, and it keeps the writes below inside the triangles array.
    // Five points need 3 * 3 = 9 indices.
    if (triangleIndices > DrawCall::kMaxIndexCount)
        return;
    const Mtx44& m = GetWorldTransform();
    DrawCall* call = DrawCall::Add();
    call->Init(GetMaterials().Get(m_materialIndex), DrawCall::kPrimitiveIndexedTriangles, m[11]);
    call->colours = m_vertexColours.GetItems();
    Vec2* positions = call->AllocPositions(n);
    uint16_t triangles[DrawCall::kMaxIndexCount];
    for (uint32_t i = 0; i + 2 < n; ++i) {
        triangles[3 * i] = m_indices[i];
        triangles[3 * i + 1] = m_indices[i + 1];
        triangles[3 * i + 2] = m_indices[i + 2];
    }
    const uint16_t* indices = positions != nullptr ? DrawCall::CopyIndices(triangles, triangleIndices) : nullptr;
    if (indices == nullptr) {
        // Takes back the call added above, so none is left without its positions or indices.
        DrawCall::RemoveLast();
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
        positions[i] = m.TransformPoint(m_points[i]);
    call->SetIndices(indices, triangleIndices);
}

} // namespace Kelvane::Engine
