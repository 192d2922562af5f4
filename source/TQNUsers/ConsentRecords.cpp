/*
 * Keeps the records of three prompts and moves them to and from the profile's JSON. The game
 * changes a record through its fields and small update methods; the JSON methods then carry the
 * whole state, with a default for each scalar field the save lacks. Of the merges, the terms
 * record's is the one that takes anything from another copy.
 */
#include "source/TQNUsers/ConsentRecords.h"

#include "engine/Core/Time.h"
#include "source/TQNUsers/Save/SaveJson.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

using SaveJson::Number;
using SaveJson::Read;

void GDPRSaveData::WriteJson(Json::Value& _json) const
{
    _json["lastTermsAcknowledgement"] = Number(lastTermsAcknowledgement);
}

void GDPRSaveData::ReadJson(const Json::Value& _json)
{
    lastTermsAcknowledgement = Read<uint32_t>(_json, "lastTermsAcknowledgement", 0);
}

void GDPRSaveData::MergeJson(const Json::Value& _other)
{
    // A copy without the field reads as 0, so a merge cannot lower the accepted version: 3 here
    // and nothing there stays 3.
    lastTermsAcknowledgement = std::max(lastTermsAcknowledgement, Read<uint32_t>(_other, "lastTermsAcknowledgement", 0));
}

void RateAppData::RecordShown(uint32_t _timestamp, uint32_t _level)
{
    ++shownCount;
    lastShownAtTimestamp = _timestamp;
    lastShownAtLevel = _level;
}

void RateAppData::AddVersionSeen(const Engine::String& _version)
{
    // A linear search keeps the list free of duplicates and in the order the versions were first
    // seen.
    if (std::find(versionsSeenSinceRated.begin(), versionsSeenSinceRated.end(), _version) ==
        versionsSeenSinceRated.end())
        versionsSeenSinceRated.push_back(_version);
}

void RateAppData::SetRated(const Engine::String& _version)
{
    versionsSeenSinceRated.clear();
    lastRatedOnVersion = _version;
}

void RateAppData::WriteJson(Json::Value& _json) const
{
    _json["shownCount"] = Number(shownCount);
    _json["lastShownAtTimestamp"] = Number(lastShownAtTimestamp);
    _json["lastShownAtLevel"] = Number(lastShownAtLevel);
    _json["lastRatedOnVersion"] = SaveJson::Text(lastRatedOnVersion);
    // Assigned as an array before the loop, so that an empty list is saved as an empty array and
    // not as null.
    Json::Value& versions = _json["versionsSeenSinceRated"] = Json::Value(Json::arrayValue);
    for (const Engine::String& version : versionsSeenSinceRated)
        versions.append(SaveJson::Text(version));
}

void RateAppData::ReadJson(const Json::Value& _json)
{
    shownCount = Read<uint32_t>(_json, "shownCount", 0);
    lastShownAtTimestamp = Read<uint32_t>(_json, "lastShownAtTimestamp", 0);
    lastShownAtLevel = Read<uint32_t>(_json, "lastShownAtLevel", 0);
    lastRatedOnVersion = SaveJson::ReadText(_json, "lastRatedOnVersion", "");
    // Entries that are not strings are skipped and repeats are dropped by AddVersionSeen. The loop
    // adds to what the list already holds, so loading into a used record needs a Reset first.
    for (const Json::Value& version : SaveJson::ReadArray(_json, "versionsSeenSinceRated"))
        if (version.isString())
            AddVersionSeen(version.asCString());
}

void SendToFacebookComponent::RecordShown()
{
    lastShownTimestamp = Engine::Time::Now();
    ++timesShown;
}

void SendToFacebookComponent::WriteJson(Json::Value& _json) const
{
    _json["lastShownTimestamp"] = Number(lastShownTimestamp);
    _json["timesShown"] = Number(timesShown);
    _json["hasClickedLike"] = hasClickedLike;
}

void SendToFacebookComponent::ReadJson(const Json::Value& _json)
{
    lastShownTimestamp = Read<uint32_t>(_json, "lastShownTimestamp", 0);
    timesShown = Read<uint32_t>(_json, "timesShown", 0);
    hasClickedLike = SaveJson::ReadBool(_json, "hasClickedLike", false);
}

} // namespace Kelvane::Fizzgrove
