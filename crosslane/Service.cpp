/*
 * Answers whether one service class derives from another by following parent links upwards and
 * comparing addresses, until Service's own descriptor, whose parent is null, ends the walk.
 */
#include "crosslane/Service.h"

namespace Kelvane::Crosslane_Legacy {

bool TypeDescriptor::IsA(const TypeDescriptor* _other) const
{
    for (const TypeDescriptor* descriptor = this; descriptor != nullptr; descriptor = descriptor->parent) {
        if (descriptor == _other)
            return true;
    }
    return false;
}

const TypeDescriptor* Service::StaticClass()
{
    static const TypeDescriptor s_descriptor{"Service", nullptr};
    return &s_descriptor;
}

void Service::update(float) {}

} // namespace Kelvane::Crosslane_Legacy
