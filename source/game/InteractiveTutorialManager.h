#pragma once

namespace Kelvane::Fizzgrove {

// The in-level interactive tutorials. Least form: the level creates and deletes it.
class InteractiveTutorialManager {};

} // namespace Kelvane::Fizzgrove
