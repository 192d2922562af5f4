#pragma once

namespace Kelvane::Fizzgrove {

// The launcher's view with its aim line. Least form: the level creates and deletes it.
class CannonView {};

} // namespace Kelvane::Fizzgrove
