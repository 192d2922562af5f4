#pragma once

namespace Kelvane::Fizzgrove {

// Warns that the time runs out. Least form: the level creates and deletes it.
class TimerCountDownView {};

} // namespace Kelvane::Fizzgrove
