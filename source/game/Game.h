#pragma once

namespace Kelvane::Fizzgrove {

// The level being played. So far the class statics that outlive a level: the
// level set-up marks the wanted-pig event's level, and the board's set-up
// reads the mark.
class Game {
public:
    // The level played is the "Wanted_Pigs" event's selected level.
    static bool IsWantedPigLevel() { return s_wantedPigLevel; }
    static void SetWantedPigLevel(bool _on) { s_wantedPigLevel = _on; }

private:
    static inline bool s_wantedPigLevel = false;
};

} // namespace Kelvane::Fizzgrove
