#pragma once
#include "source/SpecialEvent/EventCollectionProperties.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The challenge tower event ("Challenge_Tower"), played on map 9. So far the one
// fact the profile needs: how many grand prizes it can give (a hard challenge adds
// the second).
class EventChallengeTowerProperties : public EventCollectionProperties {
    KELVANE_CLASS(EventChallengeTowerProperties, EventCollectionProperties)

public:
    // The tower's maps and levels.
    void AddEventDLCPackNames() override { m_eventDLCPackNames.push_back("dlc_event_challenge_tower"); }

    int32_t GetHardChallengeId() const { return m_hardChallengeId; }
    void SetHardChallengeId(int32_t _id) { m_hardChallengeId = _id; }
    uint32_t GetGrandPrizeCount() const { return m_hardChallengeId != 0 ? 2 : 1; }

private:
    int32_t m_hardChallengeId = 0; // 0: no hard mode
};

} // namespace Kelvane::Fizzgrove
