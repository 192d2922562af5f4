#pragma once
#include "engine/Core/Object.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// What a continue screen offers the player who ran out of shots or time: more
// of them for gold or for watching an advert, with perhaps a power-up on resume.
class ContinueOffer : public Engine::Object {
public:
    // Shots, or seconds on a timed level.
    int32_t amount = 5;
    // Granted when play resumes (0 none).
    int32_t powerUpId = 0;
    int32_t goldPrice = 9;
    int32_t advertType = 0;
};

} // namespace Kelvane::Fizzgrove
