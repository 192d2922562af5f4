#pragma once

namespace Kelvane::Fizzgrove {

// The level's peg dragons. Least form: the level creates and deletes it.
class PegDragonsManager {};

} // namespace Kelvane::Fizzgrove
