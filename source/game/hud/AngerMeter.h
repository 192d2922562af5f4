#pragma once

namespace Kelvane::Fizzgrove {

// The bird-power meter at the level's left edge. Least form: the level creates and deletes it.
class AngerMeter {};

} // namespace Kelvane::Fizzgrove
