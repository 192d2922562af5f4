#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/Colour.h"
#include "engine/Scenegraph/Node.h"

namespace Kelvane::Engine {

class MaterialTable;

// A flat polygon given point by point in local coordinates, one colour per point.
// Its indices run zig-zag (0, n-1, 1, n-2, ...), a strip order for a convex
// polygon, which it draws as indexed triangles.
class ColouredPoly : public Node {
    KELVANE_CLASS(ColouredPoly, Node)

public:
    explicit ColouredPoly(const Colour& _colour);

    void AddPoint(const Vec2& _point);
    // A new node part with the source's colour and every point added again.
    Object* Clone() const override;
    void Draw() override;
    virtual void SetColourAlpha(float _alpha);
    virtual void SetColour(const Colour& _colour);

    const Array<uint16_t>& GetIndices() const { return m_indices; }
    const Array<Colour>& GetVertexColours() const { return m_vertexColours; }
    uint32_t GetPointCount() const { return m_points.GetCount(); }

    static const MaterialTable& GetMaterials();

private:
    uint32_t m_materialIndex = 1;
    float m_renderAlpha = 1.0f;
    Array<Vec2> m_points;
    Array<Colour> m_vertexColours;
    Colour m_colour;
    Array<uint16_t> m_indices;
};

} // namespace Kelvane::Engine
