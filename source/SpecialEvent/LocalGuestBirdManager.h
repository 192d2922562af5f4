#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/PendingEventReward.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {

class LocalGuestBirdEventSaveData;

// The application component of the local guest-bird event. So far the period's reward
// slots and the feather bonus, and which of them a level's tokens and feathers have
// reached; the periods, the birds' packs, the free plays and the drawing of the slots
// come with the event, and so do the steps between the states (until then the state is
// only set). The progress lives in the profile's "Local_Guest_Bird" record. Main thread only.
class LocalGuestBirdManager : public Engine::AppComponent {
    KELVANE_CLASS(LocalGuestBirdManager, AppComponent)

public:
    // One reward: its type name, amount and the value its screen shows beside it.
    struct Reward {
        Engine::String rewardName;
        int32_t amount = 0;
        int32_t extra = 0;
    };
    // A reward slot, reached once the period's tokens reach its requirement.
    struct RewardSlot {
        uint32_t requirement = 0;
        Reward tier;
    };
    // Feathers of a period that reach the bonus.
    static constexpr uint32_t kBonusFeathers = 5;

    // The running application's manager, or null.
    static LocalGuestBirdManager* Find();

    // The period's slots in order and its bonus; none until the event's reward data is drawn.
    void SetRewardSlots(std::vector<RewardSlot> _slots) { m_rewardSlots = std::move(_slots); }
    void SetBonus(std::vector<Reward> _bonus) { m_bonus = std::move(_bonus); }
    uint32_t GetRewardSlotCount() const { return uint32_t(m_rewardSlots.size()); }
    // The tokens slot _slot needs; 0xFFFFFFFF past the last slot.
    uint32_t GetRewardRequirement(uint32_t _slot) const;

    // After a level's tokens and feathers went into _record: each slot from award_consumed
    // on whose requirement the tokens reach moves award_reached past it, and the bonus is
    // reached once, at kBonusFeathers feathers. Returns them as the profile's pending
    // rewards (slots type 3, bonus items type 4); they are granted when the player sees them.
    std::vector<PendingEventReward> CheckReachedRewards(LocalGuestBirdEventSaveData& _record) const;
    // Grants the slots reached but not granted, then the bonus once it is reached; saves
    // the profile when anything was granted. Nothing without the record.
    void ConsumeRewards();
    void ConsumeRewards(LocalGuestBirdEventSaveData& _record);

    // -1 constructed, 0 waiting for the local event service, 1 waiting for the birds'
    // packs, 2 from the packs' arrival on; the map's first guest-bird tutorial waits for 2.
    int32_t GetState() const { return m_state; }
    void SetState(int32_t _state) { m_state = _state; }

private:
    int32_t m_state = -1;
    std::vector<RewardSlot> m_rewardSlots;
    std::vector<Reward> m_bonus;
};

} // namespace Kelvane::Fizzgrove
