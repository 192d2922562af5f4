#include "source/SpecialEvent/LocalGuestBirdManager.h"

#include "engine/Application/Application.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/SpecialEvent/RewardUtils.h"

#include <algorithm>
#include <memory>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kRewardSource = "local_guest_bird_reward";

void Grant(const LocalGuestBirdManager::Reward& _reward)
{
    const std::unique_ptr<ICollectionRewardTier> tier(RewardUtils::CreateRewardTier(_reward.rewardName));
    tier->Set(_reward.rewardName, uint32_t(std::max(_reward.amount, 0)), 0);
    tier->Grant(kRewardSource);
}

} // namespace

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

void LocalGuestBirdManager::ConsumeRewards()
{
    const EventService* events = EventService::Find();
    EventSaveDataService* saves = events != nullptr ? events->GetSaveData() : nullptr;
    auto* record = dynamic_cast<LocalGuestBirdEventSaveData*>(
        saves != nullptr ? saves->FindEventSaveData("Local_Guest_Bird") : nullptr);
    if (record != nullptr)
        ConsumeRewards(*record);
}

void LocalGuestBirdManager::ConsumeRewards(LocalGuestBirdEventSaveData& _record)
{
    bool granted = false;
    // A record never reset holds -1: nothing granted yet.
    for (int32_t slot = std::max(_record.award_consumed, 0);
         slot < _record.award_reached && size_t(slot) < m_rewardSlots.size(); ++slot) {
        Grant(m_rewardSlots[size_t(slot)].tier);
        _record.award_consumed = slot + 1;
        granted = true;
    }
    if (!m_bonus.empty() && _record.has_reached_bonus && !_record.has_consumed_bonus) {
        for (const Reward& item : m_bonus)
            Grant(item);
        _record.has_consumed_bonus = true;
        granted = true;
    }
    if (granted && IEventProfileCB::s_profile != nullptr)
        IEventProfileCB::s_profile->SavePlayer();
}

} // namespace Kelvane::Fizzgrove
