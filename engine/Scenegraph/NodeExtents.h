#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/Vector.h"

namespace Kelvane::Engine {

// Four floats: min x, min y, max x, max y.
struct Rect {
    float minX;
    float minY;
    float maxX;
    float maxY;
};

// A node's hit box in its local coordinates. Not an Object, but it has a class descriptor.
class NodeExtents {
public:
    static const Class* StaticClass();
    virtual const Class* GetClass() const { return StaticClass(); }
    virtual ~NodeExtents() = default;
    virtual bool Contains(const Vec2& _local) const = 0;
};

// An axis-aligned box; all four edges belong to it.
class RectangularExtents : public NodeExtents {
public:
    explicit RectangularExtents(const Rect& _rect) : m_rect(_rect) {}

    static const Class* StaticClass();
    const Class* GetClass() const override { return StaticClass(); }
    bool Contains(const Vec2& _local) const override
    {
        return m_rect.minX <= _local.x && _local.x <= m_rect.maxX && m_rect.minY <= _local.y && _local.y <= m_rect.maxY;
    }
    const Rect& GetRect() const { return m_rect; }

private:
    Rect m_rect;
};

// The box of rectangular extents; null for none or for another shape.
const Rect* RectOf(const NodeExtents* _extents);

} // namespace Kelvane::Engine
