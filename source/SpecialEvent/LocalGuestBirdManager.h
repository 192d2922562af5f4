#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/PendingEventReward.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

class LocalEventService;
class LocalGuestBirdEventSaveData;

// The application component of the local guest-bird event. The local calendar is cut into
// refresh periods from the remote block "localGuestBirdEvents"; each period runs the
// "Local_Guest_Bird" local event with one bird of the block's "birdOrders", keeps that
// bird's resource packs loaded, draws the period's reward slots (seeded with the period,
// so every device draws the same), hands out free tickets and turns the tokens and
// feathers of its levels into rewards. The progress lives in the profile's
// "Local_Guest_Bird" record; the settings are process-wide (ReadSettings). Main thread only.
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

    static constexpr int32_t kStateCreated = -1;
    static constexpr int32_t kStateWaiting = 0;
    static constexpr int32_t kStateWaitingForPacks = 1;
    static constexpr int32_t kStateWaitingForUnlock = 2;
    static constexpr int32_t kStateSetUp = 3;
    static constexpr int32_t kStateBetweenPeriods = 4;
    static constexpr int32_t kStateRunning = 5;

    // The info screen above reports through these (set as it starts; without them the
    // panel never counts as idle and nothing is shown).
    struct ScreenHooks {
        // The info screen's layout is loaded and its panel idle.
        static bool (*s_infoPanelIdle)();
        // The counts the info screen's panel has shown so far.
        static void (*s_setShownCounts)(uint32_t _primary, uint32_t _secondary);
    };

    // The local clock: UTC seconds, made local through the time zone (TZ).
    using Clock = std::function<uint32_t()>;

    LocalGuestBirdManager();
    ~LocalGuestBirdManager() override;

    // The running application's manager, or null.
    static LocalGuestBirdManager* Find();
    // Reads the block "localGuestBirdEvents" (on every remote settings change).
    static void ReadSettings(const Json::Value& _block);
    // The settings read so far; the defaults before any block.
    static uint32_t GetTicketsToPlay();
    static uint32_t GetRefreshPeriodMinutes();
    static const std::vector<uint32_t>& GetBirdOrders();

    // -1 -> 0: waiting for the local event service and the settings.
    void Initialise();
    // One frame of the states; see the state constants.
    void Update() override;
    int32_t GetState() const { return m_state; }
    void SetState(int32_t _state);

    // Tests run the periods on their own clock.
    void SetClock(Clock _clock) { m_clock = std::move(_clock); }
    // Now on the local clock, as seconds since 1970 (Time::LocalNow's convention).
    uint32_t LocalNow() const;
    // The refresh period the local clock is in (its index from Sunday 4 January 1970).
    uint32_t GetCurrentPeriod() const;
    // The bird of the period a local time falls in; 0 without one.
    uint32_t GetBirdForTime(uint32_t _localTime) const;
    // The bird of period _period; 0 without birds.
    static uint32_t GetBirdOfPeriod(uint32_t _period);
    // The end of the running "Local_Guest_Bird" event; 0 when none runs.
    uint32_t GetEventEndTime() const;
    // When free tickets come (local clock), 4294967295 when none are due.
    uint32_t GetFreePlaysTime() const;

    // The period's slots in order and its bonus (RefreshRewards draws them from the settings).
    void SetRewardSlots(std::vector<RewardSlot> _slots) { m_rewardSlots = std::move(_slots); }
    void SetBonus(std::vector<Reward> _bonus) { m_bonus = std::move(_bonus); }
    const std::vector<RewardSlot>& GetRewardSlots() const { return m_rewardSlots; }
    const std::vector<Reward>& GetBonus() const { return m_bonus; }
    uint32_t GetRewardSlotCount() const { return uint32_t(m_rewardSlots.size()); }
    // The tokens slot _slot needs; 0xFFFFFFFF past the last slot.
    uint32_t GetRewardRequirement(uint32_t _slot) const;
    // The slots drawn again from the settings' random rewards with _seed (the period), and
    // the settings' bonus; no random rewards leave no slots.
    void RefreshRewards(uint32_t _seed);

    // After a level's tokens and feathers went into _record: each slot from award_consumed
    // on whose requirement the tokens reach moves award_reached past it, and the bonus is
    // reached once, at kBonusFeathers feathers. Returns them as the profile's pending
    // rewards (slots type 3, bonus items type 4); they are granted when the player sees them.
    std::vector<PendingEventReward> CheckReachedRewards(LocalGuestBirdEventSaveData& _record) const;
    // Grants the slots reached but not granted, then the bonus once it is reached; saves
    // the profile when anything was granted. Nothing without the record.
    void ConsumeRewards();
    void ConsumeRewards(LocalGuestBirdEventSaveData& _record);

    // Lets go of every bird's packs this manager loaded.
    void ReleaseAllBirdPacks();

    // The profile's "Local_Guest_Bird" record, or null.
    static LocalGuestBirdEventSaveData* Record();

private:
    // Starts period _period's event when time is left in it; true when it did.
    bool StartPeriod(uint32_t _period);
    void RefreshFreePlays();
    bool AreContentPacksInstalled() const;
    void RequestContentPacks();
    // Holds _bird's packs in place of the bird held before.
    void HoldBirdPacks(uint32_t _bird);
    static void LoadBirdPacks(uint32_t _bird);
    static void UnloadBirdPacks(uint32_t _bird);
    bool IsEventRunning() const;

    int32_t m_state = kStateCreated;
    std::vector<RewardSlot> m_rewardSlots;
    std::vector<Reward> m_bonus;
    LocalEventService* m_localEventService = nullptr;
    Clock m_clock;
    // The bird whose packs this manager holds; 0 for none.
    uint32_t m_heldBird = 0;
};

} // namespace Kelvane::Fizzgrove
