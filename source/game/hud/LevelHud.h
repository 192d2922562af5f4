#pragma once

namespace Kelvane::Fizzgrove {

// The in-level HUD with its sections and meters. Least form: the level creates and deletes it.
class LevelHud {};

} // namespace Kelvane::Fizzgrove
