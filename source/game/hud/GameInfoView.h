#pragma once

namespace Kelvane::Fizzgrove {

// In-level information pop-ups. Least form: the level creates and deletes it.
class GameInfoView {};

} // namespace Kelvane::Fizzgrove
