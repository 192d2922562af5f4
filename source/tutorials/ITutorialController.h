#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// Lets the screen that opened a tutorial hold it open or close it by itself.
class ITutorialController {
public:
    // True when the tutorial of _tutorialId may close now.
    virtual bool MayClose(int32_t _tutorialId) = 0;

protected:
    // A tutorial still holding this controller forgets it.
    ~ITutorialController();
};

} // namespace Kelvane::Fizzgrove
