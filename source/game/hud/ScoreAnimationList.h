#pragma once

namespace Kelvane::Fizzgrove {

// The level's floating score texts. Least form: the level creates and deletes it.
class ScoreAnimationList {};

} // namespace Kelvane::Fizzgrove
