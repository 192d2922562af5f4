#pragma once

namespace Kelvane::Fizzgrove {

// What the started state asks of the level while it presents the level's start, in slot order.
class IGameStartedStateCB {
public:
    // Timed levels: the HUD shows the time left.
    virtual void ShowStartTime() = 0;
    virtual void GrantStartShots() = 0;
    virtual void GrantStartTime() = 0;
    virtual void RefillLauncher() = 0;

protected:
    ~IGameStartedStateCB() = default;
};

} // namespace Kelvane::Fizzgrove
