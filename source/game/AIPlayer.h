#pragma once

namespace Kelvane::Fizzgrove {

// The boss AI player of boss levels. Least form: the level creates and deletes it.
class AIPlayer {};

} // namespace Kelvane::Fizzgrove
