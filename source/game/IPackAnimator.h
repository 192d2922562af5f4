#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// One running board animation of the pack animations manager, which owns it
// and deletes it in the update after it reports finished.
class IPackAnimator {
public:
    virtual void Update(uint32_t _dtMs) = 0;
    // The board's animation speed reached its maximum (the intro's end).
    virtual void OnMaxSpeedReached() = 0;
    // A scroll starts carrying the board up the screen, or down it.
    virtual void OnBoardMovesUp() = 0;
    virtual void OnBoardMovesDown() = 0;
    virtual bool IsFinished() const = 0;
    virtual ~IPackAnimator() = default;
};

} // namespace Kelvane::Fizzgrove
