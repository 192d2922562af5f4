/*
 * Works out a drawer's rectangle from its placeholder, adds the drawer as a child and hands it to
 * the picture's holder.
 */
#include "source/network/Leaderboards/PlaceholderImage.h"

#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/Widget.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

Engine::TextureDrawerImageDelayed* CreateDelayedImageForPlaceholder(Widget* _placeholder,
                                                                    LeaderboardScreenImage& _holder)
{
    const Engine::Rect area = _placeholder->GetContentRect();
    const Engine::NodeTransform* transform = _placeholder->GetTransform();
    const Engine::Vec3 scale = transform ? transform->GetScale() : Engine::Vec3(1.0f, 1.0f, 1.0f);
    // Dividing by the scale gives the unscaled size: 100 wide at scale 2 gives 50. A scale of 0
    // counts as 1, which avoids dividing by zero.
    const int32_t width = int32_t((area.maxX - area.minX) / (scale.x != 0.0f ? scale.x : 1.0f));
    const int32_t height = int32_t((area.maxY - area.minY) / (scale.y != 0.0f ? scale.y : 1.0f));
    // The halving is in whole numbers, toward zero: a width of 51 runs from -25 to 26.
    auto* drawer = new Engine::TextureDrawerImageDelayed(float(-width / 2), float(-height / 2), float(width),
                                                         float(height));
    _placeholder->AddChild(drawer);
    _holder.SetImageDrawer(drawer);
    return drawer;
}

} // namespace Kelvane::Fizzgrove
