#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// Values the screens and sprites read, computed from the screen at start-up and
// again when the game window takes a new size.
struct GameGlobals {
    // Sprite units per layout pixel: the asset scale / 2.
    float pixelsPerUnit = 1.0f;
    // Half the screen width beyond the design width, rounded, at least 0.
    float horizontalMargin = 0.0f;
    // The scale of the design canvas on this screen (the layout scale).
    float uiScale = 1.0f;
};

const GameGlobals& GetGameGlobals();
// Takes the screen's pixel size: the pixels per unit, the layout scale (also
// LayoutScale, which the text labels read), the margin and the particles' scale.
void SetUpGameGlobals(uint32_t _screenWidth, uint32_t _screenHeight);

} // namespace Kelvane::Fizzgrove
