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

} // namespace Kelvane::Engine
