/*
 * Gives the extents classes one static descriptor each, so that comparing descriptor addresses
 * tells the shapes apart and RectOf can downcast.
 */
#include "engine/Scenegraph/NodeExtents.h"

namespace Kelvane::Engine {

const Class* NodeExtents::StaticClass()
{
    static const Class s_class("NodeExtents", nullptr);
    return &s_class;
}

const Class* RectangularExtents::StaticClass()
{
    static const Class s_class("RectangularExtents", NodeExtents::StaticClass());
    return &s_class;
}

const Rect* RectOf(const NodeExtents* _extents)
{
    // The match is exact: a class derived from RectangularExtents with its own descriptor yields
    // null.
    if (_extents == nullptr || _extents->GetClass() != RectangularExtents::StaticClass())
        return nullptr;
    return &static_cast<const RectangularExtents*>(_extents)->GetRect();
}

} // namespace Kelvane::Engine
