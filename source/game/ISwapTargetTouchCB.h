#pragma once

namespace Kelvane::Fizzgrove {

// What the swap touch handler tells the level: swap the launcher's loaded and
// next bubbles. _force swaps even where a tap would be refused.
class ISwapTargetTouchCB {
public:
    virtual void OnSwapTouched(bool _force) = 0;

protected:
    ~ISwapTargetTouchCB() = default;
};

} // namespace Kelvane::Fizzgrove
