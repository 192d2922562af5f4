#pragma once

namespace Kelvane::Fizzgrove {

// Warns that the shots run out. Least form: the level creates and deletes it.
class ShotsCountDownView {};

} // namespace Kelvane::Fizzgrove
