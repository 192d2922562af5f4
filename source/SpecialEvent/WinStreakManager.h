#pragma once
#include "engine/Application/AppComponent.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

class ICollectionRewardTier;
class RemoteWinStreakEventSaveData;

// The application component of the win-streak event "Local_Win_Streak": draws the
// event's reward slots from the remote block "localWinStreakEvent", marks slots reached
// as the streak grows, grants them, and tells the level which levels form the streak.
// The streak lives in the profile's "Local_Win_Streak" record, reached through the event
// service. The reward list is process-wide (ReadSettings); main thread only.
class WinStreakManager : public Engine::AppComponent {
    KELVANE_CLASS(WinStreakManager, AppComponent)

public:
    static constexpr int32_t kStateRunning = 4;

    ~WinStreakManager() override;

    // The running application's manager, or null.
    static WinStreakManager* Find();
    // The block's "rewardData": the reward list is dropped and, when it has
    // "randomRewards", read again from it. A block without "rewardData" changes nothing.
    static void ReadSettings(const Json::Value& _block);

    // From -1 (constructed) to 0: waiting for the event service and the rewards.
    void Initialise();
    // 0 -> 1 once the rewards are read and the event service is there; 1 -> 3 once the
    // event runs and the player reached its first level; 3 -> 4 while it runs, back to 3
    // when it stops.
    void Update() override;

    // -1 constructed, 0 waiting for the rewards, 1 waiting for the event, 3 unlocked,
    // 4 running; 1 or more is active.
    int32_t GetState() const { return m_state; }
    // 1 draws the slots again; 2 is never kept (it becomes 3); 4 draws the slots and
    // gives the streak a fresh window.
    void SetState(int32_t _state);
    // The slots drawn again for the event, seeded with its id: the same on every device.
    void RefreshRewards();
    // After a won streak level (the streak already one longer): the slots the streak now
    // reaches join the profile's pending event rewards and count as reached.
    void CheckReachedRewards();
    // Grants the slots reached but not granted, then saves the profile.
    void ConsumeRewards();
    // The window of streak levels again, from the level reached on map 1 (one further
    // after a won streak level).
    void RebuildActiveLevels(bool _afterWin);

    // The current streak (levels won in a row); 0 without the record.
    int32_t GetStreakCount() const;
    // The longest streak the player ever had; 0 without the record.
    int32_t GetHighestStreakCount() const;
    // The drawn slots: tier indices of the reward list, in slot order.
    const std::vector<uint32_t>& GetRewardSlots() const { return m_rewardSlots; }
    std::vector<uint32_t> GetRewardTierIconIds() const;
    // The tiers of the slots granted so far, in slot order (borrowed).
    std::vector<ICollectionRewardTier*> GetEarnedRewardTiers() const;
    // The level's place in the streak's window as a fraction (0 the first of its levels),
    // -1.0 outside the window, while not running (state 4) or without the record.
    float GetRewardTierProgress(uint32_t _levelNumber) const;
    bool IsRewardTierReached(uint32_t _levelNumber) const;

private:
    static RemoteWinStreakEventSaveData* Record();
    // The tier of slot _slot, or null.
    static ICollectionRewardTier* SlotTier(const std::vector<uint32_t>& _slots, size_t _slot);

    int32_t m_state = -1;
    std::vector<uint32_t> m_rewardSlots;
};

} // namespace Kelvane::Fizzgrove
