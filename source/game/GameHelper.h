#pragma once

namespace Kelvane::Fizzgrove {

// Small game-wide queries.
class GameHelper {
public:
    // True while the remotely configured additional pigs are active: while
    // the active pig pack is enabled.
    static bool IsAdditionalPigsActive();
};

} // namespace Kelvane::Fizzgrove
