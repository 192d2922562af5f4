#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// Candidate rewards with one weight per reward slot: Randomise picks at most one
// distinct reward per slot, in proportion to the weights, through the caller's random
// function (so a seeded generator gives the same pick every time). Owns its items.
// Built for T = ICollectionRewardTier.
template <typename T>
class RewardRandomiser {
public:
    // From {"requirements": [...], "rewardTiers": [{..., "weights": [...]}, ...]}; missing
    // keys leave their lists empty, and an element that is not a single reward is left out.
    explicit RewardRandomiser(const Json::Value& _settings);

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

} // namespace Kelvane::Fizzgrove
