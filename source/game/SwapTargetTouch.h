#pragma once

namespace Kelvane::Fizzgrove {

// The touch area that swaps the launcher's loaded and next bubbles. Least form: the level creates and deletes it.
class SwapTargetTouch {};

} // namespace Kelvane::Fizzgrove
