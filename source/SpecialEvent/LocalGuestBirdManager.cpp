#include "source/SpecialEvent/LocalGuestBirdManager.h"

#include "engine/Application/Application.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

LocalGuestBirdManager* LocalGuestBirdManager::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<LocalGuestBirdManager>() : nullptr;
}

uint32_t LocalGuestBirdManager::GetRewardRequirement(uint32_t _slot) const
{
    return _slot < m_rewardSlots.size() ? m_rewardSlots[_slot].requirement : 0xFFFFFFFFu;
}

std::vector<PendingEventReward> LocalGuestBirdManager::CheckReachedRewards(LocalGuestBirdEventSaveData& _record) const
{
    std::vector<PendingEventReward> reached;
    // A record never reset holds -1: nothing consumed yet.
    for (uint32_t slot = uint32_t(std::max(_record.award_consumed, 0)); slot < m_rewardSlots.size(); ++slot) {
        if (_record.primary_collected < GetRewardRequirement(slot))
            continue;
        const Reward& tier = m_rewardSlots[slot].tier;
        reached.push_back({PendingEventReward::kLocalGuestBirdTier, tier.rewardName, tier.amount, tier.extra});
        _record.award_reached = int32_t(slot + 1);
    }
    if (_record.has_reached_bonus || _record.secondary_collected < kBonusFeathers)
        return reached;
    for (const Reward& item : m_bonus)
        reached.push_back({PendingEventReward::kLocalGuestBirdBundle, item.rewardName, item.amount, item.extra});
    _record.has_reached_bonus = true;
    return reached;
}

} // namespace Kelvane::Fizzgrove
