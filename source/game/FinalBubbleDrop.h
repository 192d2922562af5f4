#pragma once

namespace Kelvane::Fizzgrove {

// Drops the bubbles left on the board after a win. Least form: the level creates and deletes it.
class FinalBubbleDrop {};

} // namespace Kelvane::Fizzgrove
