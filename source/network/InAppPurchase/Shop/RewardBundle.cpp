/*
 * Builds a list of rewards from a JSON description and grants them in order. The constructor reads
 * the description through ReadJson, which asks RewardUtils for one reward per id, and the
 * specialised ReadItem lets RewardRandomiser work with whole bundles.
 */
#include "source/network/InAppPurchase/Shop/RewardBundle.h"

#include "engine/Core/Log.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/RewardUtils.h"

namespace Kelvane::Fizzgrove {

RewardBundle::RewardBundle(const Json::Value& _json)
{
    // Called from the constructor, this is RewardBundle's own ReadJson even when a derived class
    // overrides it.
    ReadJson(_json);
}

RewardBundle::~RewardBundle() = default;

void RewardBundle::Grant()
{
    for (const auto& reward : m_rewards)
        reward->Grant("");
}

void RewardBundle::ReadJson(const Json::Value& _json)
{
    if (!_json.isObject())
        return;
    const Json::Value& ids = _json["rewardID"];
    if (!ids.isArray()) {
        const Engine::String id = ids.isString() ? ids.asCString() : "";
        std::unique_ptr<ICollectionRewardTier> reward(RewardUtils::CreateRewardTier(id));
        reward->ReadSettings(_json);
        m_rewards.push_back(std::move(reward));
        return;
    }
    // A one-id array reads like a longer one: its id with its amount.
    const Json::Value& amounts = _json["rewardAmount"];
    for (Json::ArrayIndex i = 0; i < ids.size(); ++i) {
        const Engine::String id = ids[i].isString() ? ids[i].asCString() : "";
        // Amounts pair with ids by position. A short array, or an amount that is not an unsigned
        // integer, gives 0: ids [a, b] with amounts [5] read as a 5 and b 0.
        const Json::Value& amount = amounts.isArray() ? amounts[i] : Json::Value::nullSingleton();
        std::unique_ptr<ICollectionRewardTier> reward(RewardUtils::CreateRewardTier(id));
        reward->Set(id, amount.isUInt() ? amount.asUInt() : 0, 0);
        m_rewards.push_back(std::move(reward));
    }
}

template <>
std::unique_ptr<RewardBundle> RewardRandomiser<RewardBundle>::ReadItem(const Json::Value& _tier)
{
    const Json::Value& ids = _tier["rewardID"];
    // A single id is enough for the constructor but not here.
    if (!ids.isArray() || ids.size() < 2) {
        Engine::LogError("reward settings: a random bundle whose rewardID is not a list of two or more ids is left out");
        return nullptr;
    }
    return std::make_unique<RewardBundle>(_tier);
}

ICollectionRewardTier* RewardBundle::GetItem(uint32_t _index) const
{
    return _index < m_rewards.size() ? m_rewards[_index].get() : nullptr;
}

} // namespace Kelvane::Fizzgrove
