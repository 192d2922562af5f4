#pragma once

namespace Kelvane::Fizzgrove {

// Our pictures are made for a screen four times the reference size: drawers of the
// level's and the HUD's art take this scale.
constexpr float kArtScale = 4.0f;

} // namespace Kelvane::Fizzgrove
