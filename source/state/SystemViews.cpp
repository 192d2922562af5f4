/*
 * Holds no state: the orientations are a fixed mask, the system view a live question to the
 * alerts.
 */
#include "source/state/SystemViews.h"

#include "platform/ui/AlertView.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kPortraitOrientationFlags = 9;

} // namespace

int32_t GetOrientationFlags()
{
    return kPortraitOrientationFlags;
}

bool IsSystemViewOnTop()
{
    return Platform::AlertView::IsAnyVisible();
}

} // namespace Kelvane::Fizzgrove
