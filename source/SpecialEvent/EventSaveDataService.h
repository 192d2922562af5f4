#pragma once
#include "engine/Core/String.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// The player's progress in the special events: items collected per event and
// the reward tiers already granted per event type.
class EventSaveDataService {
public:
    static EventSaveDataService& GetInstance();

    // 0 for an event without a record.
    int32_t GetCollectionProgress(const Engine::String& _eventName) const;
    // Empty without a record.
    std::vector<int32_t> GetRewardTiersCollected(int32_t _eventType) const;

    void SetCollectionProgress(const Engine::String& _eventName, int32_t _count);
    void AddRewardTierCollected(int32_t _eventType, int32_t _tier);
    void Clear();

private:
    std::map<std::string, int32_t> m_progress;
    std::map<int32_t, std::vector<int32_t>> m_tiers;
};

} // namespace Kelvane::Fizzgrove
