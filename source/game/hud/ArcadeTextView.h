#pragma once

namespace Kelvane::Fizzgrove {

// Big in-level messages. Least form: the level creates and deletes it.
class ArcadeTextView {
public:
    // Every message goes.
    void Clear() {}
};

} // namespace Kelvane::Fizzgrove
