#pragma once
#include "engine/Core/Log.h"

#include <json/json.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <limits>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {

// Candidate rewards with one weight per reward slot: Randomise picks at most one
// distinct reward per slot, in proportion to the weights, through the caller's random
// function (so a seeded generator gives the same pick every time). Owns its items.
// Built for T = ICollectionRewardTier (one reward per item) and RewardBundle (several).
template <typename T>
class RewardRandomiser {
public:
    // The item of one "rewardTiers" element; null (logged) leaves the element out.
    using ItemReader = std::function<std::unique_ptr<T>(const Json::Value& _tier)>;

    // From {"requirements": [...], "rewardTiers": [{..., "weights": [...]}, ...]}; missing
    // keys leave their lists empty, and an element the item type cannot read is left out.
    explicit RewardRandomiser(const Json::Value& _settings) : RewardRandomiser(_settings, ReadItem) {}
    RewardRandomiser(const Json::Value& _settings, const ItemReader& _read);
    // The item type's reader, defined beside the item type.
    static std::unique_ptr<T> ReadItem(const Json::Value& _tier);

    // Appends one item index per slot to _chosen, never one already in it; a slot whose
    // candidates weigh nothing gets none. _random(sum) returns a number from 0 to sum.
    void Randomise(std::vector<int32_t>& _chosen, const std::function<int32_t(int32_t)>& _random) const;
    // Null past the end.
    T* GetItem(size_t _index) const { return _index < m_items.size() ? m_items[_index].get() : nullptr; }
    // 0xFFFFFFFF past the end.
    uint32_t GetRequirement(size_t _slot) const
    {
        return _slot < m_requirements.size() ? m_requirements[_slot] : 0xFFFFFFFFu;
    }
    size_t GetSlotCount() const { return m_requirements.size(); }

private:
    std::vector<std::unique_ptr<T>> m_items;
    std::vector<std::vector<uint32_t>> m_weights; // per item, one weight per slot
    std::vector<uint32_t> m_requirements;
};

class ICollectionRewardTier;
// A single reward; an element whose "rewardID" is not one text is not one tier.
template <>
std::unique_ptr<ICollectionRewardTier> RewardRandomiser<ICollectionRewardTier>::ReadItem(const Json::Value& _tier);

template <typename T>
RewardRandomiser<T>::RewardRandomiser(const Json::Value& _settings, const ItemReader& _read)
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
        std::unique_ptr<T> item = _read(tier);
        if (!item)
            continue;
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

} // namespace Kelvane::Fizzgrove
