/*
 * Fits a 640-wide layout to the screen by the tighter ratio and splits what is left over evenly
 * between opposite sides.
 */
#include "source/gui/LayoutMargins.h"

#include "engine/Core/Platform.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

Engine::Vec2 LayoutMargins(float _layoutHeight)
{
    constexpr float kLayoutWidth = 640.0f;
    const float width = Engine::GetScreenWidth();
    const float height = Engine::GetScreenHeight();
    if (width <= 0.0f || height <= 0.0f)
        return Engine::Vec2(0.0f, 0.0f);
    const float scale = std::min(width / kLayoutWidth, height / _layoutHeight);
    // Dividing by scale turns pixels into layout units: 1280 x 2400 with height 960 gives (0,
    // 120).
    return Engine::Vec2(std::max(0.0f, (width - kLayoutWidth * scale) / 2.0f) / scale,
                        std::max(0.0f, (height - _layoutHeight * scale) / 2.0f) / scale);
}

} // namespace Kelvane::Fizzgrove
