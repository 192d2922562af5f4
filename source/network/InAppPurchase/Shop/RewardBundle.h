#pragma once
#include "source/SpecialEvent/RewardRandomiser.h"

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class ICollectionRewardTier;

// A small list of rewards read from a "rewardID" and "rewardAmount" description: one
// id read with the whole object, or parallel arrays of ids and amounts.
class RewardBundle {
public:
    explicit RewardBundle(const Json::Value& _json);
    virtual ~RewardBundle();

    // Grants every reward in order.
    virtual void Grant();
    virtual void ReadJson(const Json::Value& _json);

    // Null at or past the end.
    ICollectionRewardTier* GetItem(uint32_t _index) const;
    uint32_t GetCount() const { return static_cast<uint32_t>(m_rewards.size()); }

private:
    std::vector<std::unique_ptr<ICollectionRewardTier>> m_rewards;
};

// A bundle of the element's rewards; an element without a "rewardID" array of two or
// more ids is not a bundle.
template <>
std::unique_ptr<RewardBundle> RewardRandomiser<RewardBundle>::ReadItem(const Json::Value& _tier);

} // namespace Kelvane::Fizzgrove
