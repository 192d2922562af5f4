#include "source/SpecialEvent/RewardRandomiser.h"

#include "engine/Core/Log.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/RewardUtils.h"

#include <json/json.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace Kelvane::Fizzgrove {

template <typename T>
RewardRandomiser<T>::RewardRandomiser(const Json::Value& _settings)
{
    if (!_settings.isObject())
        return;
    const Json::Value& requirements = _settings["requirements"];
    if (requirements.isArray())
        for (const Json::Value& requirement : requirements)
            m_requirements.push_back(requirement.isUInt() ? requirement.asUInt() : 0);
    const Json::Value& tiers = _settings["rewardTiers"];
    if (!tiers.isArray())
        return;
    for (const Json::Value& tier : tiers) {
        if (!tier.isObject()) {
            Engine::LogError("reward settings: a random reward that is not an object is left out");
            continue;
        }
        const Json::Value& id = tier["rewardID"];
        if (!id.isNull() && !id.isString()) {
            // A bundle of several rewards is not one tier.
            Engine::LogError("reward settings: a random reward whose rewardID is not one text is left out");
            continue;
        }
        std::unique_ptr<T> item(RewardUtils::CreateRewardTier(id.isString() ? id.asCString() : ""));
        item->ReadSettings(tier);
        std::vector<uint32_t> weights;
        const Json::Value& weightList = tier["weights"];
        if (weightList.isArray())
            for (const Json::Value& weight : weightList)
                weights.push_back(weight.isUInt() ? weight.asUInt() : 0);
        m_items.push_back(std::move(item));
        m_weights.push_back(std::move(weights));
    }
    // A slot's draw sums its weights in 32 bits: a table whose total could pass that
    // is refused whole rather than drawn from wrongly.
    std::vector<int64_t> totals;
    for (const std::vector<uint32_t>& weights : m_weights) {
        totals.resize(std::max(totals.size(), weights.size()));
        for (size_t slot = 0; slot < weights.size(); ++slot)
            totals[slot] += weights[slot];
    }
    if (std::any_of(totals.begin(), totals.end(),
                    [](int64_t _total) { return _total > std::numeric_limits<int32_t>::max(); })) {
        Engine::LogError("reward settings: the random rewards' weights add up past 2147483647; none is given");
        m_items.clear();
        m_weights.clear();
    }
}

template <typename T>
void RewardRandomiser<T>::Randomise(std::vector<int32_t>& _chosen, const std::function<int32_t(int32_t)>& _random) const
{
    for (size_t slot = 0; slot < m_requirements.size(); ++slot) {
        std::vector<std::pair<uint32_t, int32_t>> candidates; // weight, item index
        int32_t sum = 0;
        for (size_t item = 0; item < m_items.size(); ++item) {
            if (std::find(_chosen.begin(), _chosen.end(), int32_t(item)) != _chosen.end())
                continue;
            // A weight list shorter than the slots weighs nothing in the slots past it.
            const uint32_t weight = slot < m_weights[item].size() ? m_weights[item][slot] : 0;
            candidates.emplace_back(weight, int32_t(item));
            sum += int32_t(weight);
        }
        if (sum == 0)
            continue;
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const auto& _a, const auto& _b) { return _a.first < _b.first; });
        const int32_t target = _random(sum);
        int32_t total = 0;
        for (const auto& [weight, item] : candidates) {
            if (weight == 0)
                continue;
            total += int32_t(weight);
            if (total >= target) {
                _chosen.push_back(item);
                break;
            }
        }
    }
}

template class RewardRandomiser<ICollectionRewardTier>;

} // namespace Kelvane::Fizzgrove
