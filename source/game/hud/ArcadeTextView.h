#pragma once

namespace Kelvane::Fizzgrove {

// Big in-level messages. Least form: the level creates and deletes it.
class ArcadeTextView {};

} // namespace Kelvane::Fizzgrove
