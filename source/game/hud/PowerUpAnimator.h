#pragma once

namespace Kelvane::Fizzgrove {

// Flies boost and power-up icons to the launcher. Least form: the level creates and deletes it.
class PowerUpAnimator {};

} // namespace Kelvane::Fizzgrove
