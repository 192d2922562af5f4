#pragma once

namespace Kelvane::Fizzgrove {

// The level's floating score texts. Least form: the level creates and deletes it.
class ScoreAnimationList {
public:
    // Every floating score goes.
    void Clear() {}
};

} // namespace Kelvane::Fizzgrove
