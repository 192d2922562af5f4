/*
 * Builds a single reward tier from one "rewardTiers" element: the rewardID selects the object,
 * which then reads its settings from that same element.
 */
#include "source/SpecialEvent/RewardRandomiser.h"

#include "engine/Core/Log.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/RewardUtils.h"

#include <json/json.h>

namespace Kelvane::Fizzgrove {

template <>
std::unique_ptr<ICollectionRewardTier> RewardRandomiser<ICollectionRewardTier>::ReadItem(const Json::Value& _tier)
{
    const Json::Value& id = _tier["rewardID"];
    // A missing or null rewardID passes this check and reaches CreateRewardTier as empty text.
    if (!id.isNull() && !id.isString()) {
        // A bundle of several rewards is not one tier.
        Engine::LogError("reward settings: a random reward whose rewardID is not one text is left out");
        // On null the constructor skips the element's weights too, so m_items and m_weights stay
        // index-aligned.
        return nullptr;
    }
    std::unique_ptr<ICollectionRewardTier> item(RewardUtils::CreateRewardTier(id.isString() ? id.asCString() : ""));
    item->ReadSettings(_tier);
    return item;
}

} // namespace Kelvane::Fizzgrove
