#include "source/SpecialEvent/EventSaveDataService.h"

namespace Kelvane::Fizzgrove {

EventSaveDataService& EventSaveDataService::GetInstance()
{
    static EventSaveDataService instance;
    return instance;
}

int32_t EventSaveDataService::GetCollectionProgress(const Engine::String& _eventName) const
{
    const auto found = m_progress.find(_eventName.CStr());
    return found == m_progress.end() ? 0 : found->second;
}

std::vector<int32_t> EventSaveDataService::GetRewardTiersCollected(int32_t _eventType) const
{
    const auto found = m_tiers.find(_eventType);
    return found == m_tiers.end() ? std::vector<int32_t>() : found->second;
}

void EventSaveDataService::SetCollectionProgress(const Engine::String& _eventName, int32_t _count)
{
    m_progress[_eventName.CStr()] = _count;
}

void EventSaveDataService::AddRewardTierCollected(int32_t _eventType, int32_t _tier)
{
    m_tiers[_eventType].push_back(_tier);
}

void EventSaveDataService::Clear()
{
    m_progress.clear();
    m_tiers.clear();
}

} // namespace Kelvane::Fizzgrove
