/*
 * Holds the player's progress per event kind in a fixed set of records and answers queries about
 * it by kind name. The queries that take a kind name go through FindEventSaveData and tolerate a
 * null result, while the kind-specific ones go through Record, which does not. BeginEvent has to
 * run for an event before MarkGiftGranted, since the latter works on the id stored in the record.
 * The overview checks and the lives timer read their time from EventService, so a clock set there
 * governs them too. Saving, loading and merging walk the same records and use each kind name as
 * the JSON key.
 */
#include "source/SpecialEvent/EventSaveDataService.h"

#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/Save/SaveJson.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// How long a seen overview keeps it from being due again.
constexpr uint32_t kOverviewPeriodSeconds = 86400;

// The class chosen here for a name must be the one the Record calls below ask for under that name,
// because that cast is unchecked. Changing a branch means changing those calls too.
std::unique_ptr<EventSaveData> MakeRecord(const Engine::String& _type)
{
    if (_type == "Super_Fireball")
        return std::make_unique<SuperFireballEventSaveData>();
    if (_type == "Super_Rainbow")
        return std::make_unique<SuperRainbowEventSaveData>();
    if (_type == "Collection_Mini")
        return std::make_unique<CollectionEventSaveData>(_type);
    if (_type == "Level_Blast")
        return std::make_unique<LevelBlastEventSaveData>(_type);
    if (_type == "Wanted_Pigs")
        return std::make_unique<WantedPigsEventSaveData>(_type);
    if (_type == "Unlimited_Lives_Mini")
        return std::make_unique<UnlimitedLivesEventSaveData>(_type);
    if (_type == "Challenge_Tower")
        return std::make_unique<ChallengeTowerEventSaveData>(_type);
    // Two kinds share this class, so the name passed in is what tells their records apart in
    // lookups and in the save.
    if (_type == "Double_Points" || _type == "Triple_Swap")
        return std::make_unique<LocalEventSaveData>(_type);
    if (_type == "Local_Guest_Bird")
        return std::make_unique<LocalGuestBirdEventSaveData>(_type);
    if (_type == "Local_Happy_Hour")
        return std::make_unique<HappyHourEventSaveData>(_type);
    if (_type == "Local_Win_Streak")
        return std::make_unique<RemoteWinStreakEventSaveData>(_type);
    // Kinds with nothing of their own to store get the base record: of the known kinds these are
    // Bonus_Bubbles_Mini, Boost_Adverts, Guest_Bird and Furywing.
    return std::make_unique<EventSaveData>(_type);
}

// T is deduced from both arguments, so the value must have exactly the list's element type or the
// call does not compile.
template <typename T>
bool Contains(const std::vector<T>& _list, T _value)
{
    return std::find(_list.begin(), _list.end(), _value) != _list.end();
}

} // namespace

const std::vector<const char*>& EventSaveDataService::GetKnownKinds()
{
    // Built on the first call and shared from then on, so the returned reference stays valid.
    // Every name used in a Record call has to stay in this list, or that call would dereference
    // null.
    static const std::vector<const char*> kinds = {
        "Super_Fireball", "Bonus_Bubbles_Mini", "Collection_Mini", "Unlimited_Lives_Mini", "Boost_Adverts",
        "Guest_Bird",     "Level_Blast",        "Furywing",        "Wanted_Pigs",          "Super_Rainbow",
        "Challenge_Tower", "Double_Points",     "Triple_Swap",     "Local_Guest_Bird",     "Local_Happy_Hour",
        "Local_Win_Streak"};
    return kinds;
}

EventSaveDataService::EventSaveDataService()
{
    for (const char* kind : GetKnownKinds())
        m_records.push_back(MakeRecord(kind));
}

// The service keeps ownership, and the pointer stays good for as long as the service lives. Being
// const protects only the list of records: the record handed out can be changed, which is how the
// updates below work.
EventSaveData* EventSaveDataService::FindEventSaveData(const Engine::String& _eventType) const
{
    for (const auto& record : m_records)
        if (record->GetEventType() == _eventType)
            return record.get();
    return nullptr;
}

// Downcasts without a check, so two things must hold: the name is a known kind, and Kind is the
// class MakeRecord builds for it, as with LevelBlastEventSaveData for "Level_Blast".
template <typename Kind>
Kind& EventSaveDataService::Record(const char* _eventType) const
{
    return static_cast<Kind&>(*FindEventSaveData(_eventType));
}

bool EventSaveDataService::IsEventStarted(const Engine::String& _eventType, uint32_t _id) const
{
    const EventSaveData* record = FindEventSaveData(_eventType);
    return record && Contains(record->startedEventIds, _id);
}

bool EventSaveDataService::IsEventCompleted(const Engine::String& _eventType, uint32_t _id) const
{
    const EventSaveData* record = FindEventSaveData(_eventType);
    return record && Contains(record->completedEventIds, _id);
}

void EventSaveDataService::MarkEventStarted(const Engine::String& _eventType, uint32_t _id)
{
    EventSaveData* record = FindEventSaveData(_eventType);
    // The check keeps each id in the list once, however often the event is marked.
    if (record && !Contains(record->startedEventIds, _id))
        record->startedEventIds.push_back(_id);
}

void EventSaveDataService::MarkEventCompleted(const Engine::String& _eventType, uint32_t _id)
{
    EventSaveData* record = FindEventSaveData(_eventType);
    if (record && !Contains(record->completedEventIds, _id))
        record->completedEventIds.push_back(_id);
}

// Takes the id explicitly, so it can also be asked about an earlier event of the kind, whereas
// MarkGiftGranted writes only the id held in the record.
bool EventSaveDataService::HasGrantedGift(const Engine::String& _eventType, uint32_t _id) const
{
    const EventSaveData* record = FindEventSaveData(_eventType);
    return record && Contains(record->eventGrantedGifts, _id);
}

void EventSaveDataService::MarkGiftGranted(const Engine::String& _eventType)
{
    EventSaveData* record = FindEventSaveData(_eventType);
    // The id comes from the record, not the caller, so BeginEvent must already have stored the
    // current event's id; otherwise the gift is booked on the previous event.
    if (record && !Contains(record->eventGrantedGifts, record->lastEventUniqueNumber))
        record->eventGrantedGifts.push_back(record->lastEventUniqueNumber);
}

std::vector<int32_t> EventSaveDataService::GetRewardTiersCollected(const Engine::String& _eventType) const
{
    const EventSaveData* record = FindEventSaveData(_eventType);
    // Returns a copy, so tiers added later do not show up in a list a caller already holds.
    return record ? record->eventRewardTiersCollected : std::vector<int32_t>();
}

void EventSaveDataService::AddRewardTierCollected(const Engine::String& _eventType, int32_t _tier)
{
    if (EventSaveData* record = FindEventSaveData(_eventType))
        record->eventRewardTiersCollected.push_back(_tier);
}

void EventSaveDataService::BeginEvent(const Engine::String& _eventType, uint32_t _id)
{
    EventSaveData* record = FindEventSaveData(_eventType);
    if (!record)
        return;
    // With 100 stored, beginning 200 wipes the old progress and stores 200, and beginning 200
    // again keeps what was gained since. A lower id, such as 50, replaces the stored id without a
    // reset. The reset comes first so that it cannot undo the new id.
    if (record->lastEventUniqueNumber < _id)
        record->Reset();
    record->SetEventUniqueNumber(_id);
}

void EventSaveDataService::MarkOverviewSeen(const Engine::String& _eventType)
{
    if (EventSaveData* record = FindEventSaveData(_eventType))
        record->LastSeenOverviewTimeStamp = EventService::CurrentTime();
}

bool EventSaveDataService::UpdateLastEventId(const EventProperties* _event, uint32_t _id)
{
    // An equal id also answers false: with 500 stored, 500 changes nothing and 501 is taken.
    // EventService::ApplyPlayerProgress compares event ids with this value, so a local event must
    // not raise it.
    if (EventProperties::IsLocalEvent(_event) || m_lastEventId >= _id)
        return false;
    m_lastEventId = _id;
    return true;
}

bool EventSaveDataService::IsOverviewDue(const Engine::String& _eventType) const
{
    const EventSaveData* record = FindEventSaveData(_eventType);
    const EventService* service = EventService::Find();
    // Without a running service there is no current event to show an overview for, so nothing is
    // due.
    if (record == nullptr || service == nullptr)
        return false;
    // The times are unsigned, so the order test has to come before the subtraction: with now at
    // 100 and a stamp of 150 the difference would wrap to 4294967246 and pass for more than a day.
    const uint32_t now = service->Now();
    const Engine::SharedPtr<EventProperties> current = service->GetCurrentEvent();
    // A clock set back counts as no time passed.
    const bool dayPassed = now >= record->LastSeenOverviewTimeStamp
                           && now - record->LastSeenOverviewTimeStamp >= kOverviewPeriodSeconds;
    // The end time is that of whichever event is current; its kind is not compared with
    // _eventType.
    return dayPassed && current && now < current->GetEndTime();
}

bool EventSaveDataService::HasSeenOverviewSinceStart(const Engine::String& _eventType) const
{
    const EventSaveData* record = FindEventSaveData(_eventType);
    if (record == nullptr)
        return false;
    const EventService* service = EventService::Find();
    const Engine::SharedPtr<EventProperties> current = service != nullptr ? service->GetCurrentEvent() : nullptr;
    // A non-null current event implies a non-null service, which is why the second test can use
    // the pointer unchecked.
    if (!current || !service->IsEventRunning())
        return true;
    // An overview seen in the very second the event starts counts as seen; one stamped a second
    // earlier belongs to the time before it.
    return record->LastSeenOverviewTimeStamp >= current->GetStartTime();
}

uint32_t EventSaveDataService::GetCollectionProgress() const
{
    return Record<CollectionEventSaveData>("Collection_Mini").CandiesCollected;
}

void EventSaveDataService::AddCollectionProgress(uint32_t _count)
{
    uint32_t& candies = Record<CollectionEventSaveData>("Collection_Mini").CandiesCollected;
    // A plain sum could wrap past 4294967295 and turn a large total into a small one. The total is
    // stored before the signal goes out, so a listener that calls GetCollectionProgress sees the
    // new value, while the signal itself carries the requested count.
    candies = SaveJson::AddSaturating(candies, _count);
    collectionProgressAdded.Emit(_count);
}

uint32_t EventSaveDataService::GetLevelBlastBestScore() const
{
    return Record<LevelBlastEventSaveData>("Level_Blast").levelBlastScore;
}

void EventSaveDataService::SetLevelBlastScore(uint32_t _score)
{
    // Overwrites whatever is there, so storing 300 after 500 leaves 300. A caller that wants to
    // keep the higher score compares with GetLevelBlastBestScore first.
    Record<LevelBlastEventSaveData>("Level_Blast").levelBlastScore = _score;
}

uint32_t EventSaveDataService::GetLevelBlastStars() const
{
    return Record<LevelBlastEventSaveData>("Level_Blast").levelBlastStars;
}

void EventSaveDataService::SetLevelBlastStars(uint32_t _stars)
{
    Record<LevelBlastEventSaveData>("Level_Blast").levelBlastStars = _stars;
}

int32_t EventSaveDataService::GetWantedPigIndex() const
{
    return Record<WantedPigsEventSaveData>("Wanted_Pigs").wantedPigIndex;
}

void EventSaveDataService::SetWantedPigIndex(int32_t _index)
{
    Record<WantedPigsEventSaveData>("Wanted_Pigs").wantedPigIndex = _index;
}

const Engine::String& EventSaveDataService::GetWantedPigName() const
{
    // Refers to the string inside the record, so a later SetWantedPigName changes what the caller
    // sees. Copy it to keep the old name.
    return Record<WantedPigsEventSaveData>("Wanted_Pigs").wantedPigName;
}

void EventSaveDataService::SetWantedPigName(const Engine::String& _name)
{
    Record<WantedPigsEventSaveData>("Wanted_Pigs").wantedPigName = _name;
}

uint32_t EventSaveDataService::GetWantedPigsLevelNumber() const
{
    return Record<WantedPigsEventSaveData>("Wanted_Pigs").wantedPigsLevelNumber;
}

void EventSaveDataService::SetWantedPigsLevelNumber(uint32_t _level)
{
    Record<WantedPigsEventSaveData>("Wanted_Pigs").wantedPigsLevelNumber = _level;
}

uint32_t EventSaveDataService::GetPreviousWantedPigsLevelNumber() const
{
    return Record<WantedPigsEventSaveData>("Wanted_Pigs").previousWantedPigsLevelNumber;
}

std::vector<uint32_t> EventSaveDataService::GetWantedPigsPoppedLevelNumbers() const
{
    return Record<WantedPigsEventSaveData>("Wanted_Pigs").wantedPigsPoppedLevelNumbers;
}

std::vector<int32_t> EventSaveDataService::GetWantedPigsPopped() const
{
    return Record<WantedPigsEventSaveData>("Wanted_Pigs").wantedPigsPopped;
}

void EventSaveDataService::AddPoppedWantedPig()
{
    auto& record = Record<WantedPigsEventSaveData>("Wanted_Pigs");
    // Takes the index from the record, so this must run before ClearWantedPigIndex; afterwards it
    // would add -1 to the list.
    record.wantedPigsPopped.push_back(record.wantedPigIndex);
}

void EventSaveDataService::RecordWantedPigCaughtLevel()
{
    auto& record = Record<WantedPigsEventSaveData>("Wanted_Pigs");
    // The level is read twice before it is zeroed, so the order matters. With level 42 current,
    // the list gains 42, the previous level becomes 42 and the current one 0. A second call
    // without a new level would add 0 and lose the 42 held as previous.
    record.wantedPigsPoppedLevelNumbers.push_back(record.wantedPigsLevelNumber);
    record.previousWantedPigsLevelNumber = record.wantedPigsLevelNumber;
    record.wantedPigsLevelNumber = 0;
}

void EventSaveDataService::RecordWantedPigEscapedLevel()
{
    auto& record = Record<WantedPigsEventSaveData>("Wanted_Pigs");
    // Unlike a catch, an escape adds nothing to the popped levels and leaves the current level
    // set: after an escape from level 42 both numbers are 42 until SetWantedPigsLevelNumber picks
    // another.
    record.previousWantedPigsLevelNumber = record.wantedPigsLevelNumber;
}

void EventSaveDataService::ClearWantedPigIndex()
{
    Record<WantedPigsEventSaveData>("Wanted_Pigs").wantedPigIndex = -1;
}

void EventSaveDataService::SetHasJustCaughtWantedPig(bool _caught)
{
    Record<WantedPigsEventSaveData>("Wanted_Pigs").hasJustCaughtWantedPig = _caught;
}

uint32_t EventSaveDataService::GetNumberOfEscapes() const
{
    return Record<WantedPigsEventSaveData>("Wanted_Pigs").numberOfEscapes;
}

void EventSaveDataService::SetNumberOfEscapes(uint32_t _escapes)
{
    Record<WantedPigsEventSaveData>("Wanted_Pigs").numberOfEscapes = _escapes;
}

uint32_t EventSaveDataService::GetUnlimitedLivesTimeLeft() const
{
    const auto& record = Record<UnlimitedLivesEventSaveData>("Unlimited_Lives_Mini");
    // The cast to a signed type turns an end already past into a negative number instead of a huge
    // one. A start of 1000 with a duration of 3600 leaves 600 at time 4000; at 5000 the result is
    // -400, returned as 0.
    const int32_t left =
        int32_t(record.UnlimitedLivesStartTimestamp + record.UnlimitedLivesDuration - EventService::CurrentTime());
    return left > 0 ? uint32_t(left) : 0;
}

const Engine::String& EventSaveDataService::GetLastCaughtWantedPigName() const
{
    return Record<WantedPigsEventSaveData>("Wanted_Pigs").lastCaughtWantedPigName;
}

void EventSaveDataService::SetLastCaughtWantedPigName(const Engine::String& _name)
{
    Record<WantedPigsEventSaveData>("Wanted_Pigs").lastCaughtWantedPigName = _name;
}

bool EventSaveDataService::GetChallengeTowerResetProgress() const
{
    return Record<ChallengeTowerEventSaveData>("Challenge_Tower").ChallengeTowerResetProgress;
}

void EventSaveDataService::SetChallengeTowerResetProgress(bool _reset)
{
    Record<ChallengeTowerEventSaveData>("Challenge_Tower").ChallengeTowerResetProgress = _reset;
}

bool EventSaveDataService::IsChallengeTowerHardMode() const
{
    return Record<ChallengeTowerEventSaveData>("Challenge_Tower").ChallengeTowerHardMode;
}

void EventSaveDataService::SetChallengeTowerHardMode(bool _hard)
{
    Record<ChallengeTowerEventSaveData>("Challenge_Tower").ChallengeTowerHardMode = _hard;
}

void EventSaveDataService::Reset()
{
    m_lastEventStartedTimestamp = 0;
    m_lastEventId = 0;
    // The records themselves stay, so pointers from FindEventSaveData remain valid. The started
    // and completed ids and the save epoch are cleared here on top of the record's own Reset,
    // which BeginEvent also calls when a newer event begins.
    for (const auto& record : m_records) {
        record->Reset();
        record->startedEventIds.clear();
        record->completedEventIds.clear();
        record->last_save_epoch = 0;
    }
}

void EventSaveDataService::WriteJson(Json::Value& _json) const
{
    _json["nLastEventId"] = SaveJson::Number(m_lastEventId);
    _json["lastEventStartedTimestamp"] = SaveJson::Number(m_lastEventStartedTimestamp);
    // The inner assignment puts an empty object under the kind's key and yields a reference to it,
    // which the record then fills. A kind with nothing to write is therefore still saved as an
    // object, and old content under the key is dropped.
    for (const auto& record : m_records)
        record->WriteJson(_json[record->GetEventType().CStr()] = Json::Value(Json::objectValue));
}

void EventSaveDataService::ReadJson(const Json::Value& _json)
{
    // The two numbers fall back to 0 when absent, but a kind absent from the JSON leaves its
    // record as it was. Call Reset first if old progress must not survive a load. Keys that match
    // no record are ignored.
    m_lastEventId = SaveJson::Read<uint32_t>(_json, "nLastEventId", 0);
    m_lastEventStartedTimestamp = SaveJson::Read<uint32_t>(_json, "lastEventStartedTimestamp", 0);
    for (const auto& record : m_records)
        if (const Json::Value* kind = SaveJson::Find(_json, record->GetEventType().CStr()))
            record->ReadJson(*kind);
}

void EventSaveDataService::MergeJson(const Json::Value& _other)
{
    // An absent number reads as 0 and so can never lower the one held here: 700 merged with 500 or
    // with nothing stays 700.
    m_lastEventId = std::max(m_lastEventId, SaveJson::Read<uint32_t>(_other, "nLastEventId", 0));
    m_lastEventStartedTimestamp =
        std::max(m_lastEventStartedTimestamp, SaveJson::Read<uint32_t>(_other, "lastEventStartedTimestamp", 0));
    // A kind the other save lacks keeps its progress unchanged; how two versions of one kind
    // combine is up to its record.
    for (const auto& record : m_records)
        if (const Json::Value* kind = SaveJson::Find(_other, record->GetEventType().CStr()))
            record->MergeRecord(*kind);
}

} // namespace Kelvane::Fizzgrove
