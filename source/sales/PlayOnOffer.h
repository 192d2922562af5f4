#pragma once
#include "engine/Core/Object.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// What a continue screen offers the player who ran out of shots or time: more of
// them for gold, or for watching a rewarded video, with perhaps a boost on resume.
class PlayOnOffer : public Engine::Object {
public:
    // Paid with gold; else a rewarded video.
    bool m_costsGold = true;
    // Extra bubbles, or extra seconds on a timed level.
    int32_t m_bonus = 0;
    // The boost given with the continue: 0 none, 5 crusher, 6 fireball, 7 rainbow bubble, 8 eagle eye.
    int32_t m_boost = 0;
    // The gold price of a gold offer.
    int32_t m_cost = 0;
    // The rewarded-video ad type (placement) of a video offer.
    int32_t m_adPlacement = 0;
};

} // namespace Kelvane::Fizzgrove
