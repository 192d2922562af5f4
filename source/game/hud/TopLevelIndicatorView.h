#pragma once

namespace Kelvane::Fizzgrove {

// Marks the board's top row. Least form: the level creates and deletes it.
class TopLevelIndicatorView {};

} // namespace Kelvane::Fizzgrove
