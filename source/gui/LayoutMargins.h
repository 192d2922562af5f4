#pragma once
#include "engine/Core/Vector.h"

namespace Kelvane::Fizzgrove {

// The side and top-and-bottom margins, in layout units, that a 640-wide layout
// of that height leaves on this screen when scaled to fit it; (0, 0) before the
// screen size is known.
Engine::Vec2 LayoutMargins(float _layoutHeight);

} // namespace Kelvane::Fizzgrove
