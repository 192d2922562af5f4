#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// Takes the screen's pixel size, at start-up and again when the game window takes a new
// size: the sprites' pixels per unit (the asset scale / 2), the layout scales and margins
// (LayoutScale among them, which the text labels read) and the particles' scale.
void SetUpGameGlobals(uint32_t _screenWidth, uint32_t _screenHeight);

} // namespace Kelvane::Fizzgrove
