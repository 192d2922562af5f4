#pragma once

namespace Kelvane::Fizzgrove {

// The bird-power meter at the level's left edge. Least form: the level creates and deletes it.
class AngerMeter {
public:
    // Each frame: the view follows the model.
    void Refresh() {}
};

} // namespace Kelvane::Fizzgrove
