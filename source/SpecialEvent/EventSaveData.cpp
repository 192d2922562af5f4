/*
 * Turns an event record into JSON and back, starts it over, and folds in another saved copy.
 * Shared members are handled by name in each method, while a kind's own fields come from
 * KindFields as key, pointer and initial value, and std::visit picks the visitor overload for the
 * pointer's type. A new shared member therefore needs a line in the methods here, a new kind field
 * only a table entry. MergeRecord compares lastEventUniqueNumber first, and that decides whether
 * it keeps, replaces or combines.
 */
#include "source/SpecialEvent/EventSaveData.h"

#include "source/TQNUsers/Save/SaveJson.h"

#include <algorithm>
#include <functional>

namespace Kelvane::Fizzgrove {

namespace {

using SaveJson::Read;

constexpr size_t kKeptEventIds = 10;

// Each id once, only the ten highest, in their order.
std::vector<uint32_t> HighestIds(const std::vector<uint32_t>& _ids)
{
    std::vector<uint32_t> unique;
    for (uint32_t id : _ids)
        if (std::find(unique.begin(), unique.end(), id) == unique.end())
            unique.push_back(id);
    if (unique.size() <= kKeptEventIds)
        return unique;
    // The partial sort works on a copy because unique has to keep its order for the result. With
    // greater, position 9 receives the tenth highest id as the cut-off: for 1 to 12 that is 3, so
    // 1 and 2 go. As duplicates went first, exactly ten ids remain.
    std::vector<uint32_t> sorted = unique;
    std::nth_element(sorted.begin(), sorted.begin() + (kKeptEventIds - 1), sorted.end(), std::greater<>());
    const uint32_t lowestKept = sorted[kKeptEventIds - 1];
    std::erase_if(unique, [lowestKept](uint32_t _id) { return _id < lowestKept; });
    return unique;
}

template <typename T>
void AddMissing(std::vector<T>& _ours, const std::vector<T>& _theirs)
{
    for (T value : _theirs)
        if (std::find(_ours.begin(), _ours.end(), value) == _ours.end())
            _ours.push_back(value);
}

struct ResetField {
    // Signed 64 bits hold both the -1 of a signed field and the 4294967295 of an unsigned one.
    // Strings and lists ignore it and become empty.
    int64_t initial;
    void operator()(uint32_t* _value) const { *_value = uint32_t(initial); }
    void operator()(int32_t* _value) const { *_value = int32_t(initial); }
    void operator()(bool* _value) const { *_value = initial != 0; }
    void operator()(Engine::String* _value) const { *_value = Engine::String(); }
    template <typename List>
    void operator()(List* _value) const { _value->clear(); }
};

struct WriteField {
    Json::Value& json;
    void operator()(const uint32_t* _value) const { json = SaveJson::Number(*_value); }
    void operator()(const int32_t* _value) const { json = SaveJson::Number(*_value); }
    void operator()(const bool* _value) const { json = *_value; }
    void operator()(const Engine::String* _value) const { json = SaveJson::Text(*_value); }
    template <typename T>
    void operator()(const std::vector<T>* _value) const { json = SaveJson::NumberList(*_value); }
    void operator()(const std::set<uint32_t>* _value) const { json = SaveJson::NumberList(*_value); }
};

struct ReadField {
    const Json::Value& json;
    const char* key;
    // The fallback for a key the save lacks, so a field added to a kind later loads from older
    // saves as if just reset.
    int64_t initial;
    void operator()(uint32_t* _value) const { *_value = Read<uint32_t>(json, key, uint32_t(initial)); }
    void operator()(int32_t* _value) const { *_value = Read<int32_t>(json, key, int32_t(initial)); }
    void operator()(bool* _value) const { *_value = SaveJson::ReadBool(json, key, initial != 0); }
    void operator()(Engine::String* _value) const { *_value = SaveJson::ReadText(json, key, ""); }
    template <typename T>
    void operator()(std::vector<T>* _value) const { *_value = SaveJson::ReadNumbers<T>(json, key); }
    void operator()(std::set<uint32_t>* _value) const
    {
        const std::vector<uint32_t> list = SaveJson::ReadNumbers<uint32_t>(json, key);
        *_value = std::set<uint32_t>(list.begin(), list.end());
    }
};

// Folds the same field of the other copy (held by _other's table) into ours.
struct MergeField {
    // Has to hold the same pointer type as the field visited; std::get throws otherwise.
    const EventSaveData::Value& other;
    void operator()(uint32_t* _value) const { *_value = std::max(*_value, *std::get<uint32_t*>(other)); }
    // An initial -1 gives way to any index reached: -1 and 2 merge to 2, whichever side holds
    // which.
    void operator()(int32_t* _value) const { *_value = std::max(*_value, *std::get<int32_t*>(other)); }
    void operator()(bool* _value) const { *_value = *_value || *std::get<bool*>(other); }
    void operator()(Engine::String* _value) const
    {
        // Text has no larger side, so ours wins unless it is empty.
        if (_value->IsEmpty())
            *_value = *std::get<Engine::String*>(other);
    }
    template <typename T>
    void operator()(std::vector<T>* _value) const { AddMissing(*_value, *std::get<std::vector<T>*>(other)); }
    void operator()(std::set<uint32_t>* _value) const
    {
        const auto* theirs = std::get<std::set<uint32_t>*>(other);
        _value->insert(theirs->begin(), theirs->end());
    }
};

} // namespace

void EventSaveData::Reset()
{
    LastCheckTimeStamp = 0;
    LastSeenOverviewTimeStamp = 0;
    // With the number at 0, MergeRecord takes over any copy numbered above 0 until
    // SetEventUniqueNumber gives a new one.
    lastEventUniqueNumber = 0;
    m_hasSeenEventBannerScreen = false;
    eventRewardTiersCollected.clear();
    eventGrantedGifts.clear();
    for (const Field& field : KindFields())
        std::visit(ResetField{field.initial}, field.value);
}

void EventSaveData::WriteJson(Json::Value& _json) const
{
    _json["LastCheckTimeStamp"] = SaveJson::Number(LastCheckTimeStamp);
    _json["LastSeenOverviewTimeStamp"] = SaveJson::Number(LastSeenOverviewTimeStamp);
    _json["lastEventUniqueNumber"] = SaveJson::Number(lastEventUniqueNumber);
    _json["m_hasSeenEventBannerScreen"] = m_hasSeenEventBannerScreen;
    _json["last_save_epoch"] = SaveJson::Number(last_save_epoch);
    _json["eventGrantedGifts"] = SaveJson::NumberList(eventGrantedGifts);
    _json["eventRewardTiersCollected"] = SaveJson::NumberList(eventRewardTiersCollected);
    _json["startedEventIds"] = SaveJson::NumberList(startedEventIds);
    _json["completedEventIds"] = SaveJson::NumberList(completedEventIds);
    // KindFields hands out writable pointers and so is not const; the record stays unchanged
    // because WriteField takes pointers to const.
    for (const Field& field : const_cast<EventSaveData*>(this)->KindFields())
        std::visit([&](auto* _value) { WriteField{_json[field.key]}(_value); }, field.value);
}

void EventSaveData::ReadJson(const Json::Value& _json)
{
    LastCheckTimeStamp = Read<uint32_t>(_json, "LastCheckTimeStamp", 0);
    LastSeenOverviewTimeStamp = Read<uint32_t>(_json, "LastSeenOverviewTimeStamp", 0);
    lastEventUniqueNumber = Read<uint32_t>(_json, "lastEventUniqueNumber", 0);
    m_hasSeenEventBannerScreen = SaveJson::ReadBool(_json, "m_hasSeenEventBannerScreen", false);
    last_save_epoch = Read<uint32_t>(_json, "last_save_epoch", 0);
    eventGrantedGifts = SaveJson::ReadNumbers<uint32_t>(_json, "eventGrantedGifts");
    eventRewardTiersCollected = SaveJson::ReadNumbers<int32_t>(_json, "eventRewardTiersCollected");
    startedEventIds = HighestIds(SaveJson::ReadNumbers<uint32_t>(_json, "startedEventIds"));
    completedEventIds = HighestIds(SaveJson::ReadNumbers<uint32_t>(_json, "completedEventIds"));
    for (const Field& field : KindFields())
        std::visit(ReadField{_json, field.key, field.initial}, field.value);
}

EventSaveData::eMergeResult EventSaveData::MergeRecord(const Json::Value& _other)
{
    // A copy without the number counts as 0, so a record with a number ignores it.
    const uint32_t otherId = Read<uint32_t>(_other, "lastEventUniqueNumber", 0);
    if (otherId < lastEventUniqueNumber)
        return kKeep;
    if (otherId > lastEventUniqueNumber) {
        // Set aside because Deserialise loads the other lists over these. Ours {5, 7} and a newer
        // copy's {7, 9} end as {7, 9, 5}.
        const std::vector<uint32_t> started = startedEventIds;
        const std::vector<uint32_t> completed = completedEventIds;
        Deserialise(_other);
        // The other device's history does not erase this one's.
        AddMissing(startedEventIds, started);
        AddMissing(completedEventIds, completed);
        // Two lists of ten can join to twenty, so the limit is applied again.
        startedEventIds = HighestIds(startedEventIds);
        completedEventIds = HighestIds(completedEventIds);
        return kTakeOther;
    }
    // A record of the same kind reads the copy, so the two tables line up field by field.
    const std::unique_ptr<EventSaveData> copy = CreateEmpty();
    // The field pointers in theirs lead into this copy, which has to live until the last loop is
    // done.
    EventSaveData& other = *copy;
    other.Deserialise(_other);
    // The numbers are equal from here on. Each step takes a maximum, an OR, a union or fills an
    // empty text, so merging the same copy again changes nothing more.
    LastCheckTimeStamp = std::max(LastCheckTimeStamp, other.LastCheckTimeStamp);
    LastSeenOverviewTimeStamp = std::max(LastSeenOverviewTimeStamp, other.LastSeenOverviewTimeStamp);
    m_hasSeenEventBannerScreen = m_hasSeenEventBannerScreen || other.m_hasSeenEventBannerScreen;
    last_save_epoch = std::max(last_save_epoch, other.last_save_epoch);
    AddMissing(eventGrantedGifts, other.eventGrantedGifts);
    AddMissing(eventRewardTiersCollected, other.eventRewardTiersCollected);
    AddMissing(startedEventIds, other.startedEventIds);
    AddMissing(completedEventIds, other.completedEventIds);
    startedEventIds = HighestIds(startedEventIds);
    completedEventIds = HighestIds(completedEventIds);
    const std::vector<Field> ours = KindFields();
    const std::vector<Field> theirs = other.KindFields();
    // The shared index relies on KindFields giving the same entries in the same order for every
    // record of a kind; a table that varied with its data would pair the wrong fields or run past
    // the end.
    for (size_t i = 0; i < ours.size(); ++i)
        std::visit(MergeField{theirs[i].value}, ours[i].value);
    return kMerged;
}

} // namespace Kelvane::Fizzgrove
