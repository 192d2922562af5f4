/*
 * Stores times per friend for four social actions, together with the daily counters, and converts
 * them to and from JSON. Two tables of member pointers tie each map and counter to its saved key,
 * and both JSON methods walk the same tables, so a new map or counter needs just one new row. The
 * time helpers are static and work on whichever map the caller passes.
 */
#include "source/TQNUsers/GiftingPreferences.h"

#include "source/TQNUsers/Save/SaveJson.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

using SaveJson::Read;

// Each map with its key and the prefix of its pair keys ("gift": "giftUser", "giftTime").
struct MapKey {
    // A pointer to member, not to an object: this->*entry.map picks that map in the instance being
    // saved or loaded.
    GiftingPreferences::TimeMap GiftingPreferences::*map;
    const char* key;
    const char* prefix;
};
// The keys and prefixes are the save format. After a change to either, the pairs of older saves
// would no longer be found.
constexpr MapKey kMaps[] = {{&GiftingPreferences::giftTimes, "giftUserTimeMap", "gift"},
                            {&GiftingPreferences::inviteTimes, "inviteUserTimeMap", "invite"},
                            {&GiftingPreferences::gateRequestTimes, "gateRequestUserTimeMap", "gateRequest"},
                            {&GiftingPreferences::lifeRequestTimes, "lifeRequestUserTimeMap", "lifeRequest"}};

struct CounterKey {
    int32_t GiftingPreferences::*counter;
    const char* key;
};
constexpr CounterKey kCounters[] = {{&GiftingPreferences::currentDay, "currentDay"},
                                    {&GiftingPreferences::currentMonth, "currentMonth"},
                                    {&GiftingPreferences::numGiftsSentThisDay, "numGiftsSentThisDay"},
                                    {&GiftingPreferences::numInvitesSentThisDay, "numInvitesSentThisDay"},
                                    {&GiftingPreferences::numStoriesPostedThisDay, "numStoriesPostedThisDay"},
                                    {&GiftingPreferences::numGateRequestsSentThisDay, "numGateRequestsSentThisDay"},
                                    {&GiftingPreferences::numLifeRequestsSentThisDay, "numLifeRequestsSentThisDay"}};

} // namespace

bool GiftingPreferences::Insert(TimeMap& _map, const Engine::String& _friendId, uint32_t _time)
{
    // try_emplace leaves an existing entry untouched, so a new time for the same friend needs a
    // Remove first.
    return _map.try_emplace(_friendId, _time).second;
}

uint32_t GiftingPreferences::Find(const TimeMap& _map, const Engine::String& _friendId)
{
    const auto found = _map.find(_friendId);
    // A stored time of 0 looks the same as no entry; Contains tells the two apart.
    return found == _map.end() ? 0 : found->second;
}

void GiftingPreferences::WriteJson(Json::Value& _json) const
{
    _json["enabled"] = enabled;
    for (const MapKey& entry : kMaps) {
        // The fresh array drops pairs left under this key and makes an empty map appear as an
        // empty array.
        Json::Value& pairs = _json[entry.key] = Json::Value(Json::arrayValue);
        for (const auto& [friendId, time] : this->*entry.map) {
            Json::Value& pair = pairs.append(Json::Value(Json::objectValue));
            pair[std::string(entry.prefix) + "User"] = SaveJson::Text(friendId);
            pair[std::string(entry.prefix) + "Time"] = SaveJson::Number(time);
        }
    }
    for (const CounterKey& entry : kCounters)
        _json[entry.key] = SaveJson::Number(this->*entry.counter);
}

void GiftingPreferences::ReadJson(const Json::Value& _json)
{
    enabled = SaveJson::ReadBool(_json, "enabled", true);
    for (const MapKey& entry : kMaps) {
        const std::string userKey = std::string(entry.prefix) + "User";
        const std::string timeKey = std::string(entry.prefix) + "Time";
        for (const Json::Value& pair : SaveJson::ReadArray(_json, entry.key)) {
            const Engine::String friendId = SaveJson::ReadText(pair, userKey.c_str(), "");
            // Pairs without a friend id are dropped. As Insert keeps the first time, a friend
            // listed with 5 and then 9 loads as 5, and friends already in the map keep their time;
            // Reset first for an exact load.
            if (!friendId.IsEmpty())
                Insert(this->*entry.map, friendId, Read<uint32_t>(pair, timeKey.c_str(), 0));
        }
    }
    // A counter the save lacks is set to 0, unlike the maps, which are only added to.
    for (const CounterKey& entry : kCounters)
        this->*entry.counter = Read<int32_t>(_json, entry.key, 0);
}

} // namespace Kelvane::Fizzgrove
