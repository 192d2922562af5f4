#pragma once

namespace Kelvane::Engine {
class TextureDrawerImageDelayed;
}

namespace Kelvane::Fizzgrove {

class LeaderboardScreenImage;
class Widget;

// Puts a picture drawer the size of the placeholder's unscaled content, centred,
// under the placeholder and attaches it to the holder, which fills it once the
// picture has arrived (an empty drawer draws nothing). Every friend or player
// picture goes through here. The placeholder owns the drawer; the holder must be
// detached (SetImageDrawer(nullptr)) before the placeholder goes.
Engine::TextureDrawerImageDelayed* CreateDelayedImageForPlaceholder(Widget* _placeholder,
                                                                    LeaderboardScreenImage& _holder);

} // namespace Kelvane::Fizzgrove
