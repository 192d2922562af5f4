#pragma once

namespace Kelvane::Fizzgrove {

// Fires the shots left after a win through the level. Least form: the level creates and deletes it.
class FireRemainingShots {};

} // namespace Kelvane::Fizzgrove
