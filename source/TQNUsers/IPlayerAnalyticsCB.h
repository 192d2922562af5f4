#pragma once
#include "engine/Core/String.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {

// What the profile reports to the client analytics, which sits above it and reads the profile
// for every event's common parameters. The analytics library sets s_analytics as the program
// starts; without it (a program that leaves the analytics out) the profile reports nothing.
class IPlayerAnalyticsCB {
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    // The analytics, made on first use; null when no analytics is linked.
    static IPlayerAnalyticsCB* (*s_analytics)();
    static IPlayerAnalyticsCB* Get() { return s_analytics != nullptr ? s_analytics() : nullptr; }

    virtual ~IPlayerAnalyticsCB() = default;

    virtual void SendEvent(const std::string& _name, const Parameters& _parameters) = 0;
    virtual void CurrencyGain(const Engine::String& _currency, const Engine::String& _action, int64_t _amount) = 0;
    virtual void CurrencyUse(const Engine::String& _currency, const Engine::String& _actionSub, int64_t _amount,
                             int64_t _items) = 0;
    virtual void ItemGain(const Engine::String& _itemName, const Engine::String& _action, int64_t _amount) = 0;
    // An item gain of a power-up id, under the power-up's analytics name.
    virtual void PowerupGain(int32_t _powerUpId, const Engine::String& _action, int64_t _amount) = 0;
    virtual void UnlimitedLivesClaimed(uint32_t _seconds) = 0;
    // A tutorial shown for the first time.
    virtual void TutorialStep(const Engine::String& _name, int32_t _id, int32_t _version) = 0;
    // A collection event's reward tier, and a power-up gift event's giveaway.
    virtual void EventRewardClaimed(const Engine::String& _eventType, const Engine::String& _item, int32_t _quantity) = 0;
    virtual void EventGiftClaimed(const Engine::String& _eventType, const Engine::String& _item, int32_t _quantity) = 0;
    // An achievement newly completed, under its saved name, with the reward it carries.
    virtual void AchievementComplete(const Engine::String& _name, const Engine::String& _rewardType,
                                     int32_t _quantity) = 0;
};

} // namespace Kelvane::Fizzgrove
