#pragma once

namespace Kelvane::Fizzgrove {

// The scale of the 640 x 1040 design canvas on this screen, truncated to six
// decimals; set at start-up and again when the game window takes a new size.
inline float LayoutScale = 1.0f;

} // namespace Kelvane::Fizzgrove
