/*
 * Tells the base record which fields each kind has, and holds the rules by which local and win
 * streak records change. The base class reads, writes, resets and merges through KindFields, whose
 * entries point into the record itself. An entry's initial value has to match the member's
 * initialiser, or a reset record would differ from a new one. A kind derived from the local record
 * starts from its parent's table, or the run's end would be left out of all four.
 */
#include "source/SpecialEvent/EventSaveDataKinds.h"

#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/Save/SaveJson.h"

#include <json/value.h>

#include <algorithm>

namespace Kelvane::Fizzgrove {

std::vector<EventSaveData::Field> WantedPigsEventSaveData::KindFields()
{
    return {{"wantedPigsLevelNumber", &wantedPigsLevelNumber},
            {"previousWantedPigsLevelNumber", &previousWantedPigsLevelNumber},
            {"wantedPigIndex", &wantedPigIndex, -1},
            {"wantedPigName", &wantedPigName},
            {"lastCaughtWantedPigName", &lastCaughtWantedPigName},
            {"wantedPigsPopped", &wantedPigsPopped},
            {"wantedPigsPoppedLevelNumbers", &wantedPigsPoppedLevelNumbers},
            {"numberOfEscapes", &numberOfEscapes},
            {"hasJustCaughtWantedPig", &hasJustCaughtWantedPig}};
}

std::vector<EventSaveData::Field> UnlimitedLivesEventSaveData::KindFields()
{
    return {{"UnlimitedLivesDuration", &UnlimitedLivesDuration},
            {"UnlmitedLivesGranted", &UnlimitedLivesGranted},
            {"UnlimitedLivesStartTimestamp", &UnlimitedLivesStartTimestamp}};
}

uint32_t LocalEventSaveData::s_lastSaveTimeStamp = 0;

void LocalEventSaveData::WriteJson(Json::Value& _json) const
{
    EventSaveData::WriteJson(_json);
    // The maximum keeps the stamp from going back with the clock: after a write at 1000, one at
    // 900 still stores 1000.
    s_lastSaveTimeStamp = std::max(s_lastSaveTimeStamp, EventService::CurrentTime());
    _json["lastSaveTimeStamp"] = SaveJson::Number(s_lastSaveTimeStamp);
}

void LocalEventSaveData::ReadJson(const Json::Value& _json)
{
    EventSaveData::ReadJson(_json);
    s_lastSaveTimeStamp = _json.isObject() ? SaveJson::Read<uint32_t>(_json, "lastSaveTimeStamp", 0) : 0;
}

void LocalEventSaveData::RemoveSaveStamps(Json::Value& _json)
{
    if (_json.isObject()) {
        // Removed before the names are listed; with the key still among them, _json[key] below
        // would put it back as a null member.
        _json.removeMember("lastSaveTimeStamp");
        for (const std::string& key : _json.getMemberNames())
            RemoveSaveStamps(_json[key]);
    } else if (_json.isArray()) {
        for (Json::Value& item : _json)
            RemoveSaveStamps(item);
    }
}

std::vector<EventSaveData::Field> HappyHourEventSaveData::KindFields()
{
    std::vector<Field> fields = LocalEventSaveData::KindFields();
    fields.insert(fields.end(), {{"event_complete_screen_seen", &event_complete_screen_seen},
                                 {"last_chance_screen_seen", &last_chance_screen_seen},
                                 {"ad_completed", &ad_completed},
                                 {"session_counter", &session_counter}});
    return fields;
}

void LocalGuestBirdEventSaveData::Reset()
{
    // The base Reset returns every table entry to its initial value, 0 for these two, so they are
    // set aside and restored afterwards.
    const int32_t period = event_index;
    const uint32_t epoch = last_event_id_reset;
    LocalEventSaveData::Reset();
    event_index = period;
    last_event_id_reset = epoch;
}

void LocalGuestBirdEventSaveData::AddPrimaryCollected(uint32_t _count)
{
    // A plain sum would wrap: 4294967290 plus 10 would come out as 4, where this stays at
    // 4294967295.
    primary_collected = SaveJson::AddSaturating(primary_collected, _count);
}

void LocalGuestBirdEventSaveData::AddSecondaryCollected(uint32_t _count)
{
    secondary_collected = SaveJson::AddSaturating(secondary_collected, _count);
}

std::vector<EventSaveData::Field> LocalGuestBirdEventSaveData::KindFields()
{
    std::vector<Field> fields = LocalEventSaveData::KindFields();
    // The countdown's initial value is kNoCountdown, so a save without that key means none is due;
    // 0 would read as a time long past.
    fields.insert(fields.end(), {{"award_consumed", &award_consumed, -1},
            {"award_reached", &award_reached, -1},
            {"primary_collected", &primary_collected},
            {"secondary_collected", &secondary_collected},
            {"event_index", &event_index},
            {"has_reached_bonus", &has_reached_bonus},
            {"has_consumed_bonus", &has_consumed_bonus},
            {"free_plays_countdown_seconds", &free_plays_countdown_seconds, kNoCountdown},
            {"last_event_id_reset", &last_event_id_reset}});
    return fields;
}

std::vector<EventSaveData::Field> RemoteWinStreakEventSaveData::KindFields()
{
    return {{"event_index", &event_index},
            {"award_reached", &award_reached, -1},
            {"award_consumed", &award_consumed, -1},
            {"last_reward_reset_epoch", &last_reward_reset_epoch},
            {"primary_collected", &primary_collected},
            {"highest_ever_collected", &highest_ever_collected},
            {"active_levels", &active_levels}};
}

void RemoteWinStreakEventSaveData::AddWin()
{
    // Counted before the maximum is taken, so that this win can set the record.
    primary_collected = SaveJson::AddSaturating(primary_collected, 1);
    highest_ever_collected = std::max(highest_ever_collected, primary_collected);
}

void RemoteWinStreakEventSaveData::ResetStreak(uint32_t _now)
{
    // The awards go to 0, not to the -1 of a fresh record; highest_ever_collected and
    // active_levels keep their values.
    award_reached = 0;
    award_consumed = 0;
    primary_collected = 0;
    last_reward_reset_epoch = _now;
}

void RemoteWinStreakEventSaveData::RebuildActiveLevels(uint32_t _levelReached, uint32_t _mapLevelCount, bool _afterWin,
                                                       const std::vector<uint32_t>& _hardLevels)
{
    constexpr uint32_t kWindowLevels = 4;
    active_levels.clear();
    if (_mapLevelCount == 0)
        return;
    if (_levelReached < _mapLevelCount) {
        // With level 20 reached of 100, the window is 20 to 23, or 21 to 24 after a win.
        const uint32_t first = _levelReached + (_afterWin ? 1 : 0);
        for (uint32_t level = first; level < first + kWindowLevels; ++level)
            active_levels.insert(level);
        return;
    }
    // Past the map's end the streak walks back over its hard levels, one further per win.
    uint32_t skipped = 0;
    // With hard levels {10, 20, 30, 40, 50, 60} and a streak of 1, 60 is skipped and 50, 40, 30
    // and 20 go in; a streak as long as the list leaves the set empty. _afterWin plays no part
    // here, so a new win counts only if AddWin ran before.
    for (auto level = _hardLevels.rbegin(); level != _hardLevels.rend() && active_levels.size() < kWindowLevels;
         ++level) {
        if (skipped < primary_collected)
            ++skipped;
        else
            active_levels.insert(*level);
    }
}

std::vector<uint32_t> RemoteWinStreakEventSaveData::OrderedActiveLevels(bool _mainMapDone) const
{
    // The set sorts upwards, so reading it backwards gives the order of the walk over the hard
    // levels: 50, 40, 30, 20.
    if (_mainMapDone)
        return {active_levels.rbegin(), active_levels.rend()};
    return {active_levels.begin(), active_levels.end()};
}

} // namespace Kelvane::Fizzgrove
