#pragma once

namespace Kelvane::Fizzgrove {

// The interactive tutorial's calls into the level, in slot order: each start
// runs the level in the tutorial's reduced state until the matching finish.
class IInteractiveTutorialManagerCB {
public:
    virtual void OnPullBackStarted() = 0;
    virtual void OnPullBackFinished() = 0;
    virtual void OnSwapStarted() = 0;
    virtual void OnSwapFinished() = 0;
    virtual void OnCannonStarted() = 0;
    virtual void OnCannonFinished() = 0;

protected:
    ~IInteractiveTutorialManagerCB() = default;
};

} // namespace Kelvane::Fizzgrove
