#pragma once
#include "engine/Signals/Delegate.h"

namespace Kelvane::Fizzgrove {

// What the level's pause menu sets on the quit-level popup it opened, which sits above the HUD.
class IQuitLevelPopup {
public:
    using ClosedCallback = Crosslane_Legacy::Delegate<void>;

    virtual ~IQuitLevelPopup() = default;
    // Runs once, as the player plays on or quits; forgotten when the popup closes.
    virtual void SetOnClosed(const ClosedCallback& _callback) = 0;
};

} // namespace Kelvane::Fizzgrove
