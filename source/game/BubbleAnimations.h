#pragma once
#include "crosslane/Util/Signal.h"
#include "source/game/PositionTemplate.h"
#include "source/game/actors/BubbleBase.h"

namespace Kelvane::Fizzgrove {

// The level's free-standing bubble animations. Least form: the level creates
// and deletes it, and the board manager and the level listen to its
// pop-started signal (the cell and the bubble of the pop).
class BubbleAnimations {
public:
    // Animations still running; none yet in this form.
    uint32_t GetActiveCount() const { return 0; }

    Crosslane_Legacy::Signal2<const PositionTemplate<short>*, const BubbleBase::BubbleType*> m_popStarted;
};

} // namespace Kelvane::Fizzgrove
