#include "source/application/RoadResult.h"

#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/model/WorldProgress.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Kelvane::Fizzgrove {

namespace {

// The saved records play changes that hold nothing drawn at random. Currencies keep their
// counts masked with a random mask, so their counts are taken from the player instead.
constexpr const char* kPlayedRecords[] = {
    "worldProgress", "AvailableBoosts", "stats", "bubblesPoppedByColour", "totalNumberBlocksDestroyed",
    "totalItemsCollected", "characterStats", "achievements", "completedQuests", "dailyRewards", "dailyChallenges",
    "eventSaveData", "infiniteLevelData", "pendingEventRewards", "levelBonuses",
};

bool NamesATime(const std::string& _key)
{
    std::string lower(_key);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char _c) { return char(std::tolower(_c)); });
    return lower.find("time") != std::string::npos || lower.find("stamp") != std::string::npos;
}

// Drops every member, at any depth, whose name says it holds a time.
void RemoveTimes(Json::Value& _value)
{
    if (_value.isObject()) {
        for (const std::string& key : _value.getMemberNames()) {
            if (NamesATime(key))
                _value.removeMember(key);
            else
                RemoveTimes(_value[key]);
        }
    } else if (_value.isArray()) {
        for (Json::Value& item : _value)
            RemoveTimes(item);
    }
}

uint64_t Fnv1a(const std::string& _text)
{
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : _text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

uint64_t ComputeProfileHash(const TQNPlayer& _player)
{
    Json::Value saved;
    _player.Serialise(saved);
    Json::Value played(Json::objectValue);
    for (const char* record : kPlayedRecords) {
        if (saved.isMember(record))
            played[record] = saved[record];
    }
    RemoveTimes(played);
    played["gold"] = _player.GetGold();
    played["infiniteLevelTickets"] = _player.GetInfiniteLevelTickets();
    played["guestBirdTickets"] = _player.GetGuestBirdTickets();
    played["gameTickets"] = _player.GetGameTickets();
    played["lives"] = _player.GetLivesInventory().GetLives();
    // Members are written in name order, so equal records give equal text.
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Fnv1a(Json::writeString(builder, played));
}

std::string RoadResultLine(const TQNPlayer& _player, int32_t _levels, int32_t _won)
{
    char line[192];
    std::snprintf(line, sizeof(line), "road result: levels=%d won=%d stars=%u gold=%d lives=%d profile=%016llx",
                  int(_levels), int(_won), unsigned(_player.GetWorldProgress().GetTotalStars()), int(_player.GetGold()),
                  int(_player.GetLivesInventory().GetLives()), static_cast<unsigned long long>(ComputeProfileHash(_player)));
    return line;
}

} // namespace Kelvane::Fizzgrove
