/*
 * Turns the nested "priorityRewards" lists into entries and picks a reward from one of them.
 * ReadSettings replaces all entries; ChooseReward takes an index from one callback and asks the
 * other about each reward in turn. Names become ids through the rewards engine, so they must be
 * registered before the settings are read.
 */
#include "source/Incentivisation/IncentivisedPriorityEngine.h"

#include "source/Incentivisation/IncentivisedRewardsEngine.h"
#include "source/Incentivisation/RewardSettings.h"
#include "source/state/RemoteSettingAt.h"

#include <json/value.h>

namespace Kelvane::Fizzgrove {

IncentivisedPriorityEngine::IncentivisedPriorityEngine(IncentivisedRewardsEngine* _rewardsEngine)
    : m_rewardsEngine(_rewardsEngine)
{
    RewardSettings::Listen({this, &IncentivisedPriorityEngine::ReadSettings});
}

IncentivisedPriorityEngine::~IncentivisedPriorityEngine()
{
    RewardSettings::StopListening({this, &IncentivisedPriorityEngine::ReadSettings});
}

void IncentivisedPriorityEngine::ReadSettings()
{
    ReadSettings(RemoteSettingAt({}));
}

void IncentivisedPriorityEngine::ReadSettings(const Json::Value& _settings)
{
    // Cleared before the checks, so settings without a usable list leave no entries rather than
    // the old ones.
    m_entries.Clear();
    if (!_settings.isObject() || !_settings["priorityRewards"].isArray())
        return;
    for (const Json::Value& element : _settings["priorityRewards"]) {
        if (!element.isArray())
            continue;
        auto* entry = new Entry();
        for (const Json::Value& item : element) {
            if (!item.isObject())
                continue;
            auto* reward = new IncentivisedReward();
            reward->ReadJson(item);
            uint32_t id = 0;
            if (m_rewardsEngine->LookupRewardId(reward->name, id))
                entry->m_rewards.Add(reward);
            else
                delete reward;
        }
        // Added even when no reward was kept, so later entries hold their index. An element that
        // is not an array does shift them: [[a], 5, [b]] gives two entries, with b at index 1.
        m_entries.Add(entry);
    }
}

uint32_t IncentivisedPriorityEngine::ChooseReward() const
{
    if (m_entries.GetCount() == 0)
        return IncentivisedRewardsEngine::kNoReward;
    // Without an index callback the first entry answers. A negative index, or 2 with two entries,
    // gives no reward.
    const int32_t index = m_indexCallback.IsEmpty() ? 0 : m_indexCallback();
    if (index < 0 || uint32_t(index) >= m_entries.GetCount())
        return IncentivisedRewardsEngine::kNoReward;
    if (m_availabilityCallback.IsEmpty())
        return IncentivisedRewardsEngine::kNoReward;
    const Entry& entry = *m_entries[uint32_t(index)];
    for (uint32_t i = 0; i < entry.m_rewards.GetCount(); ++i) {
        uint32_t id = 0;
        m_rewardsEngine->LookupRewardId(entry.m_rewards[i]->name, id);
        // Starts as false, so a callback that writes nothing leaves the reward unavailable.
        bool available = false;
        m_availabilityCallback(id, available);
        if (available)
            return id;
    }
    return IncentivisedRewardsEngine::kNoReward;
}

} // namespace Kelvane::Fizzgrove
