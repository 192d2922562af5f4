#pragma once
#include "engine/Core/String.h"

#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

class WorldDataModel;

// What the events read from and grant to the player's profile, which sits above them. The
// progress logic, which holds the profile, sets s_profile as the program starts; each call
// needs a loaded profile, as it did when the events asked the progress logic themselves.
class IEventProfileCB {
public:
    static IEventProfileCB* s_profile;

    virtual ~IEventProfileCB() = default;

    // The level reached on the main map, and how many levels the main map has (0 unknown).
    virtual uint32_t GetMainMapLevelReached() const = 0;
    virtual uint32_t GetMainMapLevelCount() const = 0;
    virtual void AddPendingEventReward(int32_t _type, const Engine::String& _rewardName, int32_t _amount,
                                       int32_t _extra) = 0;
    // Gold, recorded as a transaction.
    virtual void AddTokens(const Engine::String& _source, int32_t _amount) = 0;
    virtual void AddLives(int32_t _count) = 0;
    virtual void AddUnlimitedLivesTime(const Engine::String& _action, uint32_t _seconds) = 0;
    virtual void AddGuestBirdTickets(int32_t _count, const Engine::String& _source) = 0;
    virtual int32_t GetGuestBirdTickets() const = 0;
    virtual int32_t GetGameTickets() const = 0;
    virtual void AddInfiniteLevelTickets(int32_t _amount, const Engine::String& _source) = 0;
    // Logged as a transaction.
    virtual void AddPowerup(const Engine::String& _source, int32_t _powerUpId, uint32_t _amount) = 0;
    // The save file written and the cloud copy asked for.
    virtual void SavePlayer() = 0;
    // Rewards are waiting for the reward screen.
    virtual bool HasPendingEventRewards() const = 0;
    // The challenge tower's progress starts over when its event changed (_force: now).
    virtual void CheckChallengeTowerReset(bool _force) = 0;
    // The world the profile is built over.
    virtual WorldDataModel& GetWorldDataModel() = 0;
    // The level's progress record, made when missing, is unlocked; nothing without a profile
    // or progress on that map.
    virtual void UnlockEventLevel(int32_t _mapId, uint32_t _level) = 0;
    // The save record's hard-mode flag of the challenge tower; false without a profile.
    virtual bool IsChallengeTowerHardMode() const = 0;
    // Level _level of map _mapId is locked; true without a profile.
    virtual bool IsLevelLocked(int32_t _mapId, uint32_t _level) const = 0;
};

// The level being set up, for the rewards that last one level. The level sets s_level as the
// program starts; without it no level is being set up.
class IEventLevelCB {
public:
    static IEventLevelCB* s_level;

    virtual ~IEventLevelCB() = default;

    // A level's game is in its initialisation state.
    virtual bool IsLevelStarting() const = 0;
    // The event joins that level for its lifetime.
    virtual void AddLevelLifetimeEvent(const std::string& _event) = 0;
    // Loads a resource pack unless it is loaded.
    virtual void LoadResourcePack(int32_t _pack) = 0;
};

} // namespace Kelvane::Fizzgrove
