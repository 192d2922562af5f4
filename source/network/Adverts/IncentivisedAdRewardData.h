#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Engine::Adverts {

// A reward the advert network reported: 0 ended without a reward, 1 reward
// earned, 2 grant it and clear the mark, 3 grant it; with the network's text.
struct IncentivisedAdRewardData {
    int32_t result = 0;
    String rewardText;
};

} // namespace Kelvane::Engine::Adverts
