#pragma once
#include "source/SpecialEvent/EventSaveData.h"

#include <vector>

// The event records with fields of their own, one class per kind.
namespace Kelvane::Fizzgrove {

// Adds CreateEmpty for a kind whose constructor names its event type.
template <typename Kind>
class EventSaveDataOf : public EventSaveData {
public:
    using EventSaveData::EventSaveData;
    std::unique_ptr<EventSaveData> CreateEmpty() const override
    {
        return std::make_unique<Kind>(GetEventType());
    }
};

class SuperFireballEventSaveData : public EventSaveDataOf<SuperFireballEventSaveData> {
public:
    explicit SuperFireballEventSaveData(const Engine::String& _type = "Super_Fireball") : EventSaveDataOf(_type) {}
};

class SuperRainbowEventSaveData : public EventSaveDataOf<SuperRainbowEventSaveData> {
public:
    explicit SuperRainbowEventSaveData(const Engine::String& _type = "Super_Rainbow") : EventSaveDataOf(_type) {}
};

class CollectionEventSaveData : public EventSaveDataOf<CollectionEventSaveData> {
public:
    using EventSaveDataOf::EventSaveDataOf;
    uint32_t CandiesCollected = 0;

protected:
    std::vector<Field> KindFields() override { return {{"CandiesCollected", &CandiesCollected}}; }
};

class LevelBlastEventSaveData : public EventSaveDataOf<LevelBlastEventSaveData> {
public:
    using EventSaveDataOf::EventSaveDataOf;
    uint32_t levelBlastScore = 0;
    uint32_t levelBlastStars = 0;

protected:
    std::vector<Field> KindFields() override
    {
        return {{"levelBlastScore", &levelBlastScore}, {"levelBlastStars", &levelBlastStars}};
    }
};

class WantedPigsEventSaveData : public EventSaveDataOf<WantedPigsEventSaveData> {
public:
    using EventSaveDataOf::EventSaveDataOf;
    uint32_t wantedPigsLevelNumber = 0;
    uint32_t previousWantedPigsLevelNumber = 0;
    int32_t wantedPigIndex = -1; // -1: none
    Engine::String wantedPigName;
    Engine::String lastCaughtWantedPigName;
    std::vector<int32_t> wantedPigsPopped;
    std::vector<uint32_t> wantedPigsPoppedLevelNumbers;
    uint32_t numberOfEscapes = 0;
    bool hasJustCaughtWantedPig = false;

protected:
    std::vector<Field> KindFields() override;
};

class UnlimitedLivesEventSaveData : public EventSaveDataOf<UnlimitedLivesEventSaveData> {
public:
    using EventSaveDataOf::EventSaveDataOf;
    uint32_t UnlimitedLivesDuration = 0;
    bool UnlimitedLivesGranted = false; // saved as "UnlmitedLivesGranted", as the files spell it
    uint32_t UnlimitedLivesStartTimestamp = 0;

protected:
    std::vector<Field> KindFields() override;
};

class ChallengeTowerEventSaveData : public EventSaveDataOf<ChallengeTowerEventSaveData> {
public:
    using EventSaveDataOf::EventSaveDataOf;
    bool ChallengeTowerResetProgress = false; // a tower level is running: reset when it did not end
    bool ChallengeTowerHardMode = false;

protected:
    std::vector<Field> KindFields() override
    {
        return {{"ChallengeTowerResetProgress", &ChallengeTowerResetProgress},
                {"ChallengeTowerHardMode", &ChallengeTowerHardMode}};
    }
};

// A local event ("Double_Points", "Triple_Swap"): when its last run ends, so that it runs
// on after a restart. The time of the latest write is shared by every local record: a
// clock set back before it is seen as such.
class LocalEventSaveData : public EventSaveDataOf<LocalEventSaveData> {
public:
    using EventSaveDataOf::EventSaveDataOf;
    uint32_t endTimeStampForEvent = 0;
    static uint32_t s_lastSaveTimeStamp;

    void SetEndTimeStamp(uint32_t _end) { endTimeStampForEvent = _end; }
    // The record's keys, then "lastSaveTimeStamp", first moved on to now unless later.
    void WriteJson(Json::Value& _json) const override;
    // The record read last sets the shared time.
    void ReadJson(const Json::Value& _json) override;
    // Takes the write stamps out of a written profile (or any part of it), so that
    // saves written in different seconds compare equal.
    static void RemoveSaveStamps(Json::Value& _json);

protected:
    std::vector<Field> KindFields() override { return {{"endTimeStampForEvent", &endTimeStampForEvent}}; }
};

class HappyHourEventSaveData : public LocalEventSaveData {
public:
    using LocalEventSaveData::LocalEventSaveData;
    bool event_complete_screen_seen = false;
    bool last_chance_screen_seen = false;
    int32_t ad_completed = 0;
    int32_t session_counter = 0;

    std::unique_ptr<EventSaveData> CreateEmpty() const override
    {
        return std::make_unique<HappyHourEventSaveData>(GetEventType());
    }

protected:
    std::vector<Field> KindFields() override;
};

// A local event's record: the run's end, so the guest bird's period runs on after a restart.
class LocalGuestBirdEventSaveData : public LocalEventSaveData {
public:
    using LocalEventSaveData::LocalEventSaveData;
    int32_t award_consumed = -1;
    int32_t award_reached = -1;
    uint32_t primary_collected = 0; // the progress stars
    uint32_t secondary_collected = 0;
    int32_t event_index = 0;
    bool has_reached_bonus = false;
    bool has_consumed_bonus = false;
    // When free tickets come (local clock); kNoCountdown while none is due.
    static constexpr uint32_t kNoCountdown = 4294967295u;
    uint32_t free_plays_countdown_seconds = kNoCountdown;
    uint32_t last_event_id_reset = 0;

    // A level's tokens and feathers.
    // Both held at their limit: a stored count may already stand there.
    void AddPrimaryCollected(uint32_t _count);
    void AddSecondaryCollected(uint32_t _count);
    std::unique_ptr<EventSaveData> CreateEmpty() const override
    {
        return std::make_unique<LocalGuestBirdEventSaveData>(GetEventType());
    }
    // A new run starts its progress over; the period started and the epoch applied stay.
    void Reset() override;
    // A new draw of the slots: nothing reached, granted or collected toward them.
    void ClearProgress()
    {
        award_reached = 0;
        award_consumed = 0;
        primary_collected = 0;
    }

protected:
    std::vector<Field> KindFields() override;
};

// The win streak: the current streak (added to on each won streak level, 0 when
// it breaks), the best ever, and the levels that count.
class RemoteWinStreakEventSaveData : public EventSaveDataOf<RemoteWinStreakEventSaveData> {
public:
    using EventSaveDataOf::EventSaveDataOf;
    int32_t event_index = 0;
    int32_t award_reached = -1;
    int32_t award_consumed = -1;
    uint32_t last_reward_reset_epoch = 0;
    uint32_t primary_collected = 0;
    uint32_t highest_ever_collected = 0;
    std::set<uint32_t> active_levels;

    // A won streak level: the streak one longer, the longest kept.
    void AddWin();
    // The streak broken at _now: no level won, no reward slot reached or granted.
    void ResetStreak(uint32_t _now);
    // The window of four streak levels after the level reached on map 1 (one level further
    // on after a won streak level). Once map 1's last level is reached: up to four of its hard
    // levels (_hardLevels, ascending), from the last down, past the streak's length of them.
    void RebuildActiveLevels(uint32_t _levelReached, uint32_t _mapLevelCount, bool _afterWin,
                             const std::vector<uint32_t>& _hardLevels = {});
    // The window in its order: from the lowest level while map 1 is not done, from the
    // highest once it is.
    std::vector<uint32_t> OrderedActiveLevels(bool _mainMapDone) const;

protected:
    std::vector<Field> KindFields() override;
};

} // namespace Kelvane::Fizzgrove
