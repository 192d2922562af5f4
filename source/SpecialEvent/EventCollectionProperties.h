#pragma once
#include "engine/Core/String.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// One reward step of a collection event: reached at its goal count.
struct RewardTier {
    int32_t goal = 0;
    int32_t rewardAmount = 0;
    uint32_t pictureTextureId = 0;
};

// The properties of a collection event.
class EventCollectionProperties {
public:
    Engine::String eventName;
    // The kind of event ("Collection_Mini", ...), which names its save record.
    Engine::String eventType;
    int32_t goalCount = 0;
    // In goal order.
    std::vector<RewardTier> rewardTiers;
};

} // namespace Kelvane::Fizzgrove
