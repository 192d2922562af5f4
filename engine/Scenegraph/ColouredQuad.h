#pragma once
#include "engine/Core/Colour.h"
#include "engine/Scenegraph/Node.h"

namespace Kelvane::Engine {

class MaterialTable;

// A flat rectangle with one colour per corner (top-left, top-right, bottom-left,
// bottom-right), drawn untextured. The base of the texture drawers.
class ColouredQuad : public Node {
    KELVANE_CLASS(ColouredQuad, Node)

public:
    ColouredQuad() : ColouredQuad(Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255))) {}
    explicit ColouredQuad(const Colour& _colour);

    // A new node part, the same rectangle, every corner in the first corner's colour.
    Object* Clone() const override;
    void Draw() override;
    // The alpha byte of the four corners; the draw applies the render alpha through it.
    virtual void SetColourAlpha(float _alpha);
    virtual void SetColour(const Colour& _colour);

    void SetRect(float _x0, float _y0, float _x1, float _y1);
    Rect GetRect() const { return Rect{m_x0, m_y0, m_x1, m_y1}; }
    void SetCornerColours(const Colour& _topLeft, const Colour& _topRight, const Colour& _bottomLeft,
                          const Colour& _bottomRight);
    const Colour& GetCornerColour(int _corner) const { return m_colours[_corner]; }
    void SetMaterialIndex(uint32_t _index) { m_materialIndex = _index; }

    // The six untextured materials of the quads, one per mode.
    static const MaterialTable& GetMaterials();

protected:
    // Takes on the render alpha when it has changed since the last draw.
    void FollowDrawAlpha();

    uint32_t m_materialIndex = 1;
    float m_renderAlpha = 1.0f;
    float m_x0 = 0.0f;
    float m_y0 = 0.0f;
    float m_x1 = 1.0f;
    float m_y1 = 1.0f;
    Colour m_colours[4];
};

} // namespace Kelvane::Engine
