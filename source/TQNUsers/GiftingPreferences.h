#pragma once
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>
#include <map>

namespace Kelvane::Fizzgrove {

// When each social action towards each friend becomes possible again (a time in
// seconds per friend id, for gifts, invitations, gate requests and life
// requests), and the day's counters. A cloud copy does not change it.
class GiftingPreferences : public ISerialisable {
public:
    using TimeMap = std::map<Engine::String, uint32_t>;

    bool enabled = true;
    TimeMap giftTimes;
    TimeMap inviteTimes;
    TimeMap gateRequestTimes;
    TimeMap lifeRequestTimes;
    int32_t currentDay = 0;
    int32_t currentMonth = 0;
    int32_t numGiftsSentThisDay = 0;
    int32_t numInvitesSentThisDay = 0;
    int32_t numStoriesPostedThisDay = 0;
    int32_t numGateRequestsSentThisDay = 0;
    int32_t numLifeRequestsSentThisDay = 0;

    // Stores the time unless the friend has one already; true when stored.
    static bool Insert(TimeMap& _map, const Engine::String& _friendId, uint32_t _time);
    static bool Contains(const TimeMap& _map, const Engine::String& _friendId) { return _map.contains(_friendId); }
    // 0 when the friend has none.
    static uint32_t Find(const TimeMap& _map, const Engine::String& _friendId);
    static void Remove(TimeMap& _map, const Engine::String& _friendId) { _map.erase(_friendId); }

    void Reset() override { *this = GiftingPreferences(); }
    // The maps as arrays of pairs: {"giftUser", "giftTime"} and so on.
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;
};

} // namespace Kelvane::Fizzgrove
