#pragma once
#include "engine/Core/String.h"
#include "engine/Signals/Signal.h"
#include "source/SpecialEvent/EventSaveData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

// The player's progress in the special events, one save record per event kind,
// held by the player profile (TQNPlayer::GetEventSaveDataService). The records
// are made with the service, one per known kind, and never added or removed. The
// kind-specific queries assume their record, which the constructor guarantees.
class EventProperties;

class EventSaveDataService : public ISaveComponent {
public:
    // The known kinds, in the order they are written.
    static const std::vector<const char*>& GetKnownKinds();

    EventSaveDataService();

    // Null for a kind without a record.
    EventSaveData* FindEventSaveData(const Engine::String& _eventType) const;
    uint32_t GetLastEventId() const { return m_lastEventId; }
    uint32_t GetLastEventStartedTimestamp() const { return m_lastEventStartedTimestamp; }
    void SetLastEventStartedTimestamp(uint32_t _timestamp) { m_lastEventStartedTimestamp = _timestamp; }

    // The common queries answer false or empty, and the updates do nothing, for a
    // kind without a record.
    bool IsEventStarted(const Engine::String& _eventType, uint32_t _id) const;
    bool IsEventCompleted(const Engine::String& _eventType, uint32_t _id) const;
    void MarkEventStarted(const Engine::String& _eventType, uint32_t _id);
    void MarkEventCompleted(const Engine::String& _eventType, uint32_t _id);
    bool HasGrantedGift(const Engine::String& _eventType, uint32_t _id) const;
    // Records the kind's current event as granted.
    void MarkGiftGranted(const Engine::String& _eventType);
    std::vector<int32_t> GetRewardTiersCollected(const Engine::String& _eventType) const;
    void AddRewardTierCollected(const Engine::String& _eventType, int32_t _tier);
    // A higher event id than the record's starts the record afresh; then the id is stored.
    void BeginEvent(const Engine::String& _eventType, uint32_t _id);
    void MarkOverviewSeen(const Engine::String& _eventType);
    // A remote event id above the highest reached becomes it (true); a local event or a
    // lower id leaves it (false).
    bool UpdateLastEventId(const EventProperties* _event, uint32_t _id);
    // A day or more since the kind's overview was seen, while the current event has not ended.
    bool IsOverviewDue(const Engine::String& _eventType) const;
    // The overview was seen since the running current event started; true with none running.
    bool HasSeenOverviewSinceStart(const Engine::String& _eventType) const;

    // "Collection_Mini": the items collected.
    uint32_t GetCollectionProgress() const;
    // Adds to the items collected and announces the count on collectionProgressAdded.
    void AddCollectionProgress(uint32_t _count);
    // "Level_Blast".
    uint32_t GetLevelBlastBestScore() const;
    void SetLevelBlastScore(uint32_t _score);
    uint32_t GetLevelBlastStars() const;
    void SetLevelBlastStars(uint32_t _stars);
    // "Wanted_Pigs".
    int32_t GetWantedPigIndex() const;
    void SetWantedPigIndex(int32_t _index);
    const Engine::String& GetLastCaughtWantedPigName() const;
    void SetLastCaughtWantedPigName(const Engine::String& _name);
    const Engine::String& GetWantedPigName() const;
    void SetWantedPigName(const Engine::String& _name);
    // The level the current pig hides in (0: none).
    uint32_t GetWantedPigsLevelNumber() const;
    void SetWantedPigsLevelNumber(uint32_t _level);
    // The level the pig was last caught in or escaped from (0: none).
    uint32_t GetPreviousWantedPigsLevelNumber() const;
    std::vector<int32_t> GetWantedPigsPopped() const;
    std::vector<uint32_t> GetWantedPigsPoppedLevelNumbers() const;
    // The current pig counted as caught.
    void AddPoppedWantedPig();
    // The pig's level counted as done: it becomes the previous level, and no level is current.
    void RecordWantedPigCaughtLevel();
    // The pig got away from its level: that level becomes the previous one, which the next
    // search passes over and where the pig stays once it has used up its escapes.
    void RecordWantedPigEscapedLevel();
    // No pig is current until the event picks the next.
    void ClearWantedPigIndex();
    void SetHasJustCaughtWantedPig(bool _caught);
    // Times a wanted pig escaped, one per lost attempt at its level.
    uint32_t GetNumberOfEscapes() const;
    void SetNumberOfEscapes(uint32_t _escapes);
    // "Unlimited_Lives_Mini": seconds of its unlimited lives left; 0 once they ran out.
    uint32_t GetUnlimitedLivesTimeLeft() const;
    // "Challenge_Tower".
    bool GetChallengeTowerResetProgress() const;
    void SetChallengeTowerResetProgress(bool _reset);
    bool IsChallengeTowerHardMode() const;
    void SetChallengeTowerHardMode(bool _hard);

    // Items collected in a collection event; the profile counts them as a daily statistic.
    Crosslane_Legacy::Signal1<uint32_t> collectionProgressAdded;

    // Every record reset; the ids and times to 0.
    void Reset() override;
    // "nLastEventId", "lastEventStartedTimestamp" and one object per kind.
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;
    // The larger id and time; each kind's object into its record.
    void MergeJson(const Json::Value& _other) override;

private:
    template <typename Kind>
    Kind& Record(const char* _eventType) const;

    uint32_t m_lastEventStartedTimestamp = 0;
    uint32_t m_lastEventId = 0;
    std::vector<std::unique_ptr<EventSaveData>> m_records;
};

} // namespace Kelvane::Fizzgrove
