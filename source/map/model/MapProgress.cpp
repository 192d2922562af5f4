/*
 * Holds a map's area, gate and level records and converts them to and from two save layouts: one
 * object per record, or one parallel array per field. WriteJson always writes arrays, while
 * VisitRecords reads both layouts and hands each record to a visitor that either overwrites or
 * merges. Merging keeps the further progress of two copies, mostly by maximum or logical or, so
 * merging the same copy again changes no merged field. Level scores are kept XORed with a
 * per-process mask and are sent to the leaderboard until an answer marks them synced.
 */
#include "source/map/model/MapProgress.h"

#include "engine/Core/Time.h"
#include "source/TQNUsers/Save/SaveJson.h"
#include "source/map/model/LevelLeaderboard.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"

#include <chrono>
#include <iterator>
#include <random>
#include <utility>

namespace Kelvane::Fizzgrove {

namespace {

using SaveJson::Number;
using SaveJson::Read;

// Upper limit for numStars when it is set, read or merged.
constexpr uint32_t kMaxStars = 3;
// The "ver" this code writes; lower or missing versions are read as the object layout.
constexpr int32_t kArrayLayout = 2;

// The area keys of the object layout with the array of the array layout that
// holds the same value.
struct LevelKey {
    const char* object;
    const char* array;
};
// The first entry must stay the area id: AreasFromArrays takes its array's length as the number of
// records.
constexpr LevelKey kAreaKeys[] = {
    {"areaId", "areaIdArray"},
    {"areaStatus", "areaStatusArray"},
    {"notificationFlags", "areaNotificationFlagsArray"},
    {"gateProgress", "areaGateProgressArray"},
};

// Joins several lambdas into one callable, so VisitRecords can pass areas and levels to the same
// visitor and overload resolution picks the lambda.
template <typename... Visits>
struct Overloaded : Visits... {
    using Visits::operator()...;
};
// Clang 14 deduces no aggregate's arguments by itself.
template <typename... Visits>
Overloaded(Visits...) -> Overloaded<Visits...>;

uint32_t NowMillisecondsLow()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The cast keeps only the low 32 bits: 4294967301 ms comes back as 5.
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The area records of the array layout, one object per index of the id array.
Json::Value AreasFromArrays(const Json::Value& _json)
{
    Json::Value records(Json::arrayValue);
    const Json::Value& ids = SaveJson::ReadArray(_json, kAreaKeys[0].array);
    for (Json::ArrayIndex i = 0; i < ids.size(); ++i) {
        // The reference points into records, so the values set below land in the returned array.
        Json::Value& record = records.append(Json::Value(Json::objectValue));
        // A column shorter than the id array leaves its key out: with three ids and two statuses
        // the third record has no "areaStatus" and reads as 0.
        for (const LevelKey& key : kAreaKeys)
            if (const Json::Value& values = SaveJson::ReadArray(_json, key.array); i < values.size())
                record[key.object] = values[i];
    }
    return records;
}

// The level columns of the array layout: each field's array, "<key>Array".
struct LevelColumns {
    explicit LevelColumns(const Json::Value& _json)
    {
        // Only pointers to the arrays are kept, so the JSON must outlive this object.
        for (size_t i = 0; i < LevelProgress::kKeyCount; ++i)
            columns[i] = &SaveJson::ReadArray(_json, (std::string(LevelProgress::kKeys[i]) + "Array").c_str());
    }
    // The field's value of the level at _index, or null.
    const Json::Value* At(size_t _field, Json::ArrayIndex _index) const
    {
        return _index < columns[_field]->size() ? &(*columns[_field])[_index] : nullptr;
    }
    const Json::Value* columns[LevelProgress::kKeyCount];
};

// Gives the fallback for a null pointer or a value that is no number. The long double holds any
// 32-bit integer exactly before Clamp brings it to the type T.
template <typename T>
T ValueOr(const Json::Value* _value, T _fallback)
{
    long double number = 0;
    return _value && SaveJson::AsNumber(*_value, number) ? SaveJson::Clamp<T>(number) : _fallback;
}

} // namespace

// MapProgress::WriteJson uses this against a default gate to find untouched ones; a field left out
// here would be lost from the save when only it had changed.
bool GateProgress::operator==(const GateProgress& _other) const
{
    return usedFriends == _other.usedFriends && usedStars == _other.usedStars && usedKeys == _other.usedKeys
        && usedCash == _other.usedCash && unlocked == _other.unlocked && state == _other.state
        && unlockTimestamp == _other.unlockTimestamp && std::equal(sentLives, sentLives + 3, _other.sentLives)
        && fbIdOne == _other.fbIdOne && fbIdTwo == _other.fbIdTwo && fbIdThree == _other.fbIdThree;
}

bool GateProgress::HasFriend(const Engine::String& _id) const
{
    // Free slots are empty strings, so without the first test an empty id would match one.
    return !_id.IsEmpty() && (_id == fbIdOne || _id == fbIdTwo || _id == fbIdThree);
}

void GateProgress::WriteJson(Json::Value& _json) const
{
    _json["usedFriends"] = Number(usedFriends);
    _json["usedStars"] = Number(usedStars);
    _json["usedKeys"] = Number(usedKeys);
    _json["usedCash"] = Number(usedCash);
    _json["unlocked"] = unlocked;
    _json["state"] = Number(state);
    _json["unlockTimestamp"] = Number(unlockTimestamp);
    Json::Value& lives = _json["sentLives"] = Json::Value(Json::arrayValue);
    for (bool sent : sentLives)
        lives.append(sent);
    _json["fbIdOne"] = SaveJson::Text(fbIdOne);
    _json["fbIdTwo"] = SaveJson::Text(fbIdTwo);
    _json["fbIdThree"] = SaveJson::Text(fbIdThree);
}

void GateProgress::ReadJson(const Json::Value& _json)
{
    usedFriends = Read<uint32_t>(_json, "usedFriends", 0);
    usedStars = Read<uint32_t>(_json, "usedStars", 0);
    usedKeys = Read<uint32_t>(_json, "usedKeys", 0);
    usedCash = Read<uint32_t>(_json, "usedCash", 0);
    unlocked = SaveJson::ReadBool(_json, "unlocked", false);
    // Kept within 0 to 2, whatever number the save holds.
    state = std::clamp(Read<int32_t>(_json, "state", 0), 0, 2);
    unlockTimestamp = Read<uint32_t>(_json, "unlockTimestamp", 0);
    const Json::Value& lives = SaveJson::ReadArray(_json, "sentLives");
    // Missing or non-boolean elements count as false: [true] reads as true, false, false.
    for (Json::ArrayIndex i = 0; i < 3; ++i)
        sentLives[i] = i < lives.size() && lives[i].isBool() && lives[i].asBool();
    fbIdOne = SaveJson::ReadText(_json, "fbIdOne", "");
    fbIdTwo = SaveJson::ReadText(_json, "fbIdTwo", "");
    fbIdThree = SaveJson::ReadText(_json, "fbIdThree", "");
}

// Numbers take the maximum rather than the sum, as both copies may have counted the same use.
// Helpers are joined by id: ours A, B and theirs B, C give A, B, C.
void GateProgress::MergeJson(const Json::Value& _other)
{
    GateProgress other;
    other.ReadJson(_other);
    usedStars = std::max(usedStars, other.usedStars);
    usedKeys = std::max(usedKeys, other.usedKeys);
    usedCash = std::max(usedCash, other.usedCash);
    unlocked = unlocked || other.unlocked;
    state = std::max(state, other.state);
    unlockTimestamp = std::max(unlockTimestamp, other.unlockTimestamp);
    // Each copy fills its slots in the order its helpers came: a helper is matched by id, so
    // none shows twice or goes missing, and its sent life goes with it.
    Engine::String* const ours[] = {&fbIdOne, &fbIdTwo, &fbIdThree};
    const Engine::String* const theirs[] = {&other.fbIdOne, &other.fbIdTwo, &other.fbIdThree};
    for (size_t their = 0; their < std::size(theirs); ++their) {
        if (theirs[their]->IsEmpty())
            continue;
        const auto same = std::find_if(std::begin(ours), std::end(ours),
                                       [&](const Engine::String* _id) { return *_id == *theirs[their]; });
        if (same != std::end(ours)) {
            const size_t slot = size_t(same - std::begin(ours));
            // The same helper may sit in different slots on the two sides, so the sent flag is
            // taken from their slot and joined into ours.
            sentLives[slot] = sentLives[slot] || other.sentLives[their];
            continue;
        }
        const auto free
            = std::find_if(std::begin(ours), std::end(ours), [](const Engine::String* _id) { return _id->IsEmpty(); });
        // With all three slots taken by others, this helper is left out.
        if (free == std::end(ours))
            continue;
        const size_t slot = size_t(free - std::begin(ours));
        *ours[slot] = *theirs[their];
        // Overwritten, not joined: a flag left in a free slot belongs to no helper.
        sentLives[slot] = other.sentLives[their];
    }
    const auto helpers = uint32_t(
        std::count_if(std::begin(ours), std::end(ours), [](const Engine::String* _id) { return !_id->IsEmpty(); }));
    // The joined list can be longer than either count: two helpers on each side with one in common
    // make 3.
    usedFriends = std::max({usedFriends, other.usedFriends, helpers});
}

// The mask itself is the stored form of score 0, since 0 ^ mask == mask.
LevelProgress::LevelProgress(MapProgress* _owner, uint32_t _levelId)
    : m_owner(_owner), m_levelId(_levelId), m_score(ScoreMask())
{
}

// Marks the score unsynced and offers it to the leaderboard. True means Submit took it and
// _callback waits for a successful answer; false means the callback was not kept.
bool LevelProgress::SubmitScore(ScoreCallback _callback)
{
    scoreSynced = false;
    const int32_t mapId = m_owner ? m_owner->GetMapId() : 0;
    // Created at the first submission and reused afterwards.
    if (!m_submission)
        m_submission = std::make_shared<LevelLeaderboardSubmission>();
    if (!m_submission->Submit(GetLevelIdentifier(mapId, m_levelId, false, false), GetScore(),
                              [this](bool _stored) { ScoreAnswered(_stored); }))
        return false;
    if (_callback)
        m_scoreListeners.push_back(std::move(_callback));
    return true;
}

void LevelProgress::ScoreAnswered(bool _stored)
{
    // A refused score stays unsynced, so the next submission round sends it again.
    if (!_stored)
        return;
    scoreSynced = true;
    // The list is moved out before the calls, so a callback that submits again adds to a fresh
    // list instead of changing the one being walked. After a refused answer the listeners stay for
    // the next one.
    for (const ScoreCallback& callback : std::exchange(m_scoreListeners, {}))
        callback(*this);
}

// Drawn once and the same for every record in the process, so masked scores may be copied between
// records. It differs between runs, which is why saves hold the plain score.
uint32_t LevelProgress::ScoreMask()
{
    static const uint32_t mask = std::random_device{}();
    return mask;
}

void LevelProgress::NotifyStatChanged(int32_t _statId) const
{
    // A record without an owner, or a map without a world, emits nothing.
    if (m_owner && m_owner->GetWorld())
        m_owner->GetWorld()->statChanged.Emit(_statId);
}

void LevelProgress::SetLocked(bool _locked)
{
    if (_locked == isLocked)
        return;
    isLocked = _locked;
    // Unlocking sets bit 0; locking again does not clear it.
    if (!_locked)
        notificationFlags |= 1;
}

// Only a higher score is taken; it then counts as unsynced until the leaderboard answers. An equal
// score returns false and keeps the synced flag.
bool LevelProgress::SetScore(uint32_t _score)
{
    if (_score <= GetScore())
        return false;
    m_score = _score ^ ScoreMask();
    scoreSynced = false;
    return true;
}

bool LevelProgress::SetStars(uint32_t _stars)
{
    if (_stars <= numStars)
        return false;
    // Stored before the signals go out, so listeners already see the new count.
    numStars = std::min(_stars, kMaxStars);
    for (int32_t statId : {0, 4, 6})
        NotifyStatChanged(statId);
    return true;
}

void LevelProgress::AddSpecialBirdFlags(uint32_t _bits)
{
    // Only the step from no flags to some is reported: adding 4 to 0 emits, adding 2 afterwards
    // makes 6 silently.
    const bool first = specialBirdFlags == 0 && _bits != 0;
    specialBirdFlags |= _bits;
    if (first)
        NotifyStatChanged(9);
}

// Owner and level number are carried over into a newly constructed record, which then replaces
// this one; its score is 0 again.
void LevelProgress::Reset()
{
    MapProgress* owner = m_owner;
    const uint32_t levelId = m_levelId;
    *this = LevelProgress(owner, levelId);
}

// A name's position is its field number in WriteFields and ReadFields, so all three must change
// together; the assertion below only checks the count. The names are also the save's keys, with
// "Array" added in the array layout.
const char* const LevelProgress::kKeys[] = {
    "levelId",  "isLocked",  "score",    "numStars", "notificationFlags", "isBought",         "scoreSyncedFlags",
    "numConsecutiveLost", "gemsSpent", "goldSpent", "numWins",  "numLosses", "numQuits", "specialBirdFlags",
    "isOfferBought"};
static_assert(std::size(LevelProgress::kKeys) == LevelProgress::kKeyCount);

// Calls _write once per field in the order of kKeys, for both layouts. Scores go out unmasked.
template <typename Write>
void LevelProgress::WriteFields(Write&& _write) const
{
    // The zeros at 1, 5, 6 and 14 only hold the places of the booleans listed below.
    const uint32_t numbers[] = {m_levelId, 0, GetScore(), numStars, notificationFlags, 0, 0, numConsecutiveLost,
                                gemsSpent, goldSpent, numWins, numLosses, numQuits, specialBirdFlags, 0};
    // Must be sorted by field number, because the loop moves through this list with a single
    // cursor.
    const std::pair<size_t, bool> flags[] = {{1, isLocked}, {5, isBought}, {6, scoreSynced}, {14, isOfferBought}};
    size_t flag = 0;
    for (size_t i = 0; i < kKeyCount; ++i) {
        if (flag < std::size(flags) && flags[flag].first == i)
            _write(i, Json::Value(flags[flag++].second));
        else
            _write(i, Number(numbers[i]));
    }
}

// Reads each field by number through _read, which returns null for a missing one. Field 0 is
// skipped: the level number was fixed when the record was created.
template <typename Read>
void LevelProgress::ReadFields(Read&& _read)
{
    // A missing flag reads as locked, so an incomplete record opens no level.
    isLocked = ValueOr<bool>(_read(1), true);
    m_score = ValueOr<uint32_t>(_read(2), 0) ^ ScoreMask();
    numStars = std::min(ValueOr<uint32_t>(_read(3), 0), kMaxStars);
    notificationFlags = ValueOr<uint32_t>(_read(4), 0);
    isBought = ValueOr<bool>(_read(5), false);
    // A record without this flag counts as synced and is not submitted again.
    scoreSynced = ValueOr<bool>(_read(6), true);
    numConsecutiveLost = ValueOr<uint32_t>(_read(7), 0);
    gemsSpent = ValueOr<uint32_t>(_read(8), 0);
    goldSpent = ValueOr<uint32_t>(_read(9), 0);
    numWins = ValueOr<uint32_t>(_read(10), 0);
    numLosses = ValueOr<uint32_t>(_read(11), 0);
    numQuits = ValueOr<uint32_t>(_read(12), 0);
    specialBirdFlags = ValueOr<uint32_t>(_read(13), 0);
    isOfferBought = ValueOr<bool>(_read(14), false);
}

// Reads the other copy into a temporary record, so defaults and limits apply as in ReadFields,
// then keeps the better value of each merged field. Members are set directly, so no stat signals
// go out.
template <typename Read>
void LevelProgress::MergeFields(Read&& _read)
{
    LevelProgress other(nullptr, m_levelId);
    other.ReadFields(_read);
    // Unlocked in either copy means unlocked.
    isLocked = isLocked && other.isLocked;
    isBought = isBought || other.isBought;
    numStars = std::min(std::max(numStars, other.numStars), kMaxStars);
    // Compared unmasked, because the mask does not keep order: with mask 5, scores 1 and 4 are
    // stored as 4 and 1.
    m_score = std::max(GetScore(), other.GetScore()) ^ ScoreMask();
    numConsecutiveLost = std::max(numConsecutiveLost, other.numConsecutiveLost);
    gemsSpent = std::max(gemsSpent, other.gemsSpent);
    goldSpent = std::max(goldSpent, other.goldSpent);
    numWins = std::max(numWins, other.numWins);
    numLosses = std::max(numLosses, other.numLosses);
    numQuits = std::max(numQuits, other.numQuits);
    specialBirdFlags |= other.specialBirdFlags;
    isOfferBought = isOfferBought || other.isOfferBought;
}

void LevelProgress::WriteJson(Json::Value& _json) const
{
    WriteFields([&_json](size_t _field, Json::Value _value) { _json[kKeys[_field]] = std::move(_value); });
}

void LevelProgress::ReadJson(const Json::Value& _json)
{
    ReadFields([&_json](size_t _field) { return SaveJson::Find(_json, kKeys[_field]); });
}

void LevelProgress::MergeJson(const Json::Value& _other)
{
    MergeFields([&_other](size_t _field) { return SaveJson::Find(_other, kKeys[_field]); });
}

void AreaProgress::SetStatus(int32_t _status)
{
    if (_status == areaStatus)
        return;
    // Only leaving status 0 sets bit 0; a step from 1 to 2 does not.
    if (areaStatus == 0 && _status != 0)
        notificationFlags |= 1;
    areaStatus = _status;
}

void AreaProgress::Reset()
{
    areaStatus = 0;
    notificationFlags = 0;
    gate.Reset();
}

void AreaProgress::WriteJson(Json::Value& _json) const
{
    _json["areaId"] = Number(m_areaId);
    _json["areaStatus"] = Number(areaStatus);
    _json["notificationFlags"] = Number(notificationFlags);
    gate.WriteJson(_json["gateProgress"] = Json::Value(Json::objectValue));
}

void AreaProgress::ReadJson(const Json::Value& _json)
{
    areaStatus = std::clamp(Read<int32_t>(_json, "areaStatus", 0), 0, 2);
    notificationFlags = Read<uint32_t>(_json, "notificationFlags", 0);
    const Json::Value* gateJson = SaveJson::Find(_json, "gateProgress");
    // A missing gate is passed on as a null value, so the gate is still deserialised instead of
    // being skipped.
    gate.Deserialise(gateJson ? *gateJson : Json::Value());
}

void AreaProgress::MergeJson(const Json::Value& _other)
{
    areaStatus = std::max(areaStatus, std::clamp(Read<int32_t>(_other, "areaStatus", 0), 0, 2));
    // Without a gate in the other copy ours stays as it is.
    if (const Json::Value* gateJson = SaveJson::Find(_other, "gateProgress"))
        gate.MergeJson(*gateJson);
}

MapProgress::MapProgress(int32_t _mapId, const MapDescription* _description, WorldProgress* _world)
    : m_description(_description), m_world(_world), m_mapId(_mapId)
{
    Reset();
}

// Creates the record on first use, so it never returns null; FindAreaProgress is the lookup that
// adds nothing.
AreaProgress* MapProgress::GetAreaProgress(uint32_t _areaId)
{
    auto& area = m_areas[_areaId];
    if (!area)
        area = std::make_unique<AreaProgress>(_areaId);
    return area.get();
}

LevelProgress* MapProgress::GetLevelProgress(uint32_t _level)
{
    auto& level = m_levels[_level];
    // The level keeps a plain pointer to this map, through which it finds the map id and the
    // world.
    if (!level)
        level = std::make_unique<LevelProgress>(this, _level);
    return level.get();
}

const LevelProgress* MapProgress::FindLevelProgress(uint32_t _level) const
{
    const auto found = m_levels.find(_level);
    return found == m_levels.end() ? nullptr : found->second.get();
}

const AreaProgress* MapProgress::FindAreaProgress(uint32_t _areaId) const
{
    const auto found = m_areas.find(_areaId);
    return found == m_areas.end() ? nullptr : found->second.get();
}

// The highest unlocked level number, gaps ignored: with 1, 2 and 7 unlocked it is 7. It is 1 when
// none is unlocked.
uint32_t MapProgress::GetLevelReached() const
{
    uint32_t reached = 1;
    for (const auto& [number, level] : m_levels)
        if (!level->isLocked)
            reached = std::max(reached, number);
    return reached;
}

// Starts at 1, so a result of 1 does not prove that level 1 was completed.
uint32_t MapProgress::GetHighestCompletedLevel() const
{
    uint32_t highest = 1;
    for (const auto& [number, level] : m_levels)
        if (!level->isLocked && level->IsCompleted())
            highest = std::max(highest, number);
    return highest;
}

void MapProgress::StampProgressTime()
{
    m_progressTimestamp = NowMillisecondsLow();
}

// Drops the levels but keeps the areas, and stamps the present time as the start of the new
// progress.
void MapProgress::ClearForNewProgress()
{
    StampProgressTime();
    m_levels.clear();
}

// Each unsynced level gets its own copy of the callback, which runs once for each level that is
// stored.
void MapProgress::SubmitScores(const LevelProgress::ScoreCallback& _callback)
{
    for (const auto& [number, level] : m_levels)
        if (!level->scoreSynced)
            level->SubmitScore(_callback);
}

bool MapProgress::SubmitLevelScore(uint32_t _level, LevelProgress::ScoreCallback _callback)
{
    const auto found = m_levels.find(_level);
    if (found == m_levels.end())
        return false;
    // Already stored: reports true without calling the callback.
    if (found->second->scoreSynced)
        return true;
    return found->second->SubmitScore(std::move(_callback));
}

void MapProgress::Reset()
{
    m_currentLevelId = 0;
    m_areas.clear();
    m_levels.clear();
    // Without a description the map starts empty and gains records only as they are asked for.
    if (!m_description)
        return;
    for (const auto& [areaId, area] : m_description->GetAreas())
        GetAreaProgress(areaId);
    for (const auto& [number, level] : m_description->GetLevels())
        GetLevelProgress(number);
}

void MapProgress::WriteJson(Json::Value& _json) const
{
    _json["ver"] = kArrayLayout;
    _json["mapId"] = Number(m_mapId);
    _json["currentLevelId"] = Number(m_currentLevelId);
    _json["progressTimestamp"] = Number(m_progressTimestamp);
    for (const LevelKey& key : kAreaKeys)
        _json[key.array] = Json::Value(Json::arrayValue);
    for (const auto& [areaId, area] : m_areas) {
        // Areas of status 0 are left out, along with their flags and gate.
        if (area->areaStatus == 0)
            continue;
        Json::Value record;
        area->WriteJson(record);
        // An untouched gate is written as null, which reads back as untouched.
        if (area->gate == GateProgress())
            record["gateProgress"] = Json::Value();
        // Each written area adds one element to all four arrays, which keeps the index the same
        // across them.
        for (const LevelKey& key : kAreaKeys)
            _json[key.array].append(record[key.object]);
    }
    Json::Value* columns[LevelProgress::kKeyCount];
    // Adding further members to a JSON object does not move the existing ones, so these pointers
    // stay valid while the other columns are created.
    for (size_t i = 0; i < LevelProgress::kKeyCount; ++i)
        columns[i] = &(_json[std::string(LevelProgress::kKeys[i]) + "Array"] = Json::Value(Json::arrayValue));
    // Locked levels are left out. Each of the others appends to every column, so one index means
    // one level in all of them.
    for (const auto& [number, level] : m_levels)
        if (!level->isLocked)
            level->WriteFields([&columns](size_t _field, Json::Value _value) { columns[_field]->append(std::move(_value)); });
}

// Walks the records of either layout and passes each to _visit with the area or level it belongs
// to, creating that if needed. Records without an id, or with id 0, are skipped.
template <typename Visit>
void MapProgress::VisitRecords(const Json::Value& _json, Visit&& _visit)
{
    const bool objects = Read<int32_t>(_json, "ver", 0) < kArrayLayout;
    // The conditional yields a temporary value, which the range-for keeps alive for the whole
    // loop.
    for (const Json::Value& record : objects ? SaveJson::ReadArray(_json, "areas") : AreasFromArrays(_json))
        if (const uint32_t areaId = Read<uint32_t>(record, "areaId", 0))
            _visit(*GetAreaProgress(areaId), record);
    if (objects) {
        for (const Json::Value& record : SaveJson::ReadArray(_json, "levels"))
            if (const uint32_t levelId = Read<uint32_t>(record, "levelId", 0))
                _visit(*GetLevelProgress(levelId),
                       [&record](size_t _field) { return SaveJson::Find(record, LevelProgress::kKeys[_field]); });
        return;
    }
    // Levels are read straight from the columns, without building an object for each as the areas
    // do.
    const LevelColumns columns(_json);
    for (Json::ArrayIndex index = 0; index < columns.columns[0]->size(); ++index)
        if (const uint32_t levelId = ValueOr<uint32_t>(columns.At(0, index), 0))
            _visit(*GetLevelProgress(levelId), [&columns, index](size_t _field) { return columns.At(_field, index); });
}

// Overwrites only the areas and levels that the JSON names; others keep their values.
void MapProgress::ReadJson(const Json::Value& _json)
{
    // A layout newer than this code knows is ignored whole, before any member changes.
    if (Read<int32_t>(_json, "ver", 0) > kArrayLayout)
        return;
    m_currentLevelId = Read<int32_t>(_json, "currentLevelId", 0);
    m_progressTimestamp = Read<uint32_t>(_json, "progressTimestamp", 0);
    VisitRecords(_json, Overloaded{[](AreaProgress& _area, const Json::Value& _record) { _area.Deserialise(_record); },
                                   [](LevelProgress& _level, auto _read) { _level.ReadFields(_read); }});
}

void MapProgress::MergeJson(const Json::Value& _other)
{
    const int32_t version = Read<int32_t>(_other, "ver", 0);
    if (version > kArrayLayout)
        return;
    // Only the array layout takes this path; an older tower save is merged like any other map.
    if (version == kArrayLayout && m_mapId == kChallengeTowerMapId) {
        // The challenge tower starts over: only newer progress replaces it.
        if (Read<uint32_t>(_other, "progressTimestamp", 0) <= m_progressTimestamp)
            return;
        // Must follow the comparison above, as it replaces m_progressTimestamp with the present
        // time. With the levels gone, the merge below starts from new records.
        ClearForNewProgress();
    }
    VisitRecords(_other, Overloaded{[](AreaProgress& _area, const Json::Value& _record) { _area.MergeJson(_record); },
                                    [](LevelProgress& _level, auto _read) { _level.MergeFields(_read); }});
    // For the object layout the current level is worked out from the merged records; otherwise
    // ours stays, with 0 raised to 1.
    if (version < kArrayLayout)
        m_currentLevelId = int32_t(GetHighestCompletedLevel());
    else if (m_currentLevelId == 0)
        m_currentLevelId = 1;
}

} // namespace Kelvane::Fizzgrove
