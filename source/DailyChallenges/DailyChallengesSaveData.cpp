/*
 * Keeps the player's three daily challenges and draws new ones from a quest book. StartDay and
 * SkipChallenge sort the book by difficulty, list the statistic categories to avoid and call
 * AssignNewQuest, which picks a quest and reward through PickQuest and stores them under the
 * challenge's name. Quests count on m_dailyCounters; m_lastDailyStat carries the id of the last
 * counter read from GetDailyCount to FindStatOf, which is how a quest's statistic is found.
 * SetSettings has to come before a draw for the remote weights and amounts to apply. The JSON
 * methods save, load and merge this state, without the settings.
 */
#include "source/DailyChallenges/DailyChallengesSaveData.h"

#include "engine/Core/Random.h"
#include "engine/Core/Time.h"
#include "source/Questbook/Questbook.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/TQNUsers/Save/SaveJson.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kQuestRewardSource = "quest_complete_reward";

// Reward kinds in their draw order.
constexpr const char* kRewardTypes[] = {"gold",           "rainbowBubble",       "fireball",
                                        "colourCrush",    "eagleEye",            "unlimitedLives",
                                        "infiniteLevelTicket", "Double_Points", "Triple_Swap"};

// The two flag bits of a challenge; 0 for another name.
uint32_t FlagsOf(const Engine::String& _name)
{
    // Bit i and bit i + 3 belong to challenge i: "Easy" gives 0x09, "Medium" 0x12 and "Hard" 0x24,
    // together the 0x3F that ReadJson lets through.
    for (uint32_t i = 0; i < 3; ++i)
        if (_name == DailyChallengesSaveData::kChallengeNames[i])
            return (1u << i) | (1u << (i + 3));
    return 0;
}

// "Easy" gives "HasCollectedEasyReward". WriteJson and ReadJson both build the key here; changing
// it would lose the collected state of existing saves.
std::string CollectedKey(const Engine::String& _name)
{
    return std::string("HasCollected") + _name.CStr() + "Reward";
}

} // namespace

// The reward is compared by kind and amount; a difference in its Type alone does not count.
bool DailyChallengesSaveData::QuestData::operator==(const QuestData& _other) const
{
    return m_statId == _other.m_statId && m_hash == _other.m_hash && m_startTimeStamp == _other.m_startTimeStamp
        && m_skipTimeStamp == _other.m_skipTimeStamp && m_hasCollectedReward == _other.m_hasCollectedReward
        && m_reward.GetStringValue() == _other.m_reward.GetStringValue()
        && m_reward.GetValue() == _other.m_reward.GetValue();
}

// The three entries must exist from the start: ReadJson and MergeJson go through the entries
// present and add none, and AssignNewQuest refuses a name it does not find.
DailyChallengesSaveData::DailyChallengesSaveData()
{
    for (const char* name : kChallengeNames)
        m_challenges[name] = QuestData();
}

Questbook::QuestbookObject* DailyChallengesSaveData::FindQuestByName(const Engine::String& _name,
                                                                    const Candidates& _quests)
{
    for (size_t i = 0; i < _quests.size(); ++i)
        if (_quests[i] && _quests[i]->GetName() == _name)
            return _quests[i];
    return nullptr;
}

int32_t DailyChallengesSaveData::GetStatCategory(int32_t _statId)
{
    // Category 0 stands for no daily statistic, which is also what a quest without one gets, since
    // FindStatOf returns 0 for it.
    if (_statId < 1 || _statId > 63)
        return 0;
    if (_statId <= 3)
        return _statId;
    if (_statId <= 15)
        return 4;
    if (_statId <= 27)
        return 5;
    if (_statId <= 39)
        return 6;
    if (_statId <= 46)
        return 7;
    if (_statId <= 53)
        return 8;
    // The last id, 63, joins 54 here, so it has to be caught before the odd and even rule below,
    // which would make it 4. That rule gives 55 category 4 and 56 category 5.
    if (_statId == 54 || _statId == 63)
        return 9;
    // 55 to 62 alternate between levels completed and power pops.
    return _statId % 2 == 1 ? 4 : 5;
}

// GetProgress is called for its side effect: reading a counter through GetDailyCount leaves the id
// in m_lastDailyStat, and the progress values are dropped. The field is cleared first so that an
// earlier read cannot be mistaken for this quest's. A quest that reads several counters gives the
// last one, and one that reads none gives 0.
uint32_t DailyChallengesSaveData::FindStatOf(const Questbook::QuestbookObject& _quest)
{
    m_lastDailyStat = 0;
    int32_t current = 0;
    int32_t target = 0;
    _quest.GetProgress(current, target);
    const uint32_t statId = m_lastDailyStat;
    m_lastDailyStat = 0;
    return statId;
}

void DailyChallengesSaveData::AssignNewQuest(const Engine::String& _name, const Candidates& _candidates,
                                             const Categories& _avoided)
{
    AssignNewQuest(_name, _candidates, _avoided, Engine::String());
}

void DailyChallengesSaveData::AssignNewQuest(const Engine::String& _name, const Candidates& _candidates,
                                             const Categories& _avoided, const Engine::String& _excludedReward)
{
    const auto challenge = m_challenges.find(_name);
    // Checked before the draw, because PickQuest takes an element without testing for an empty
    // list.
    if (challenge == m_challenges.end() || _candidates.empty())
        return;
    Questbook::QuestbookObject* quest = PickQuest(_candidates, _avoided, _name, _excludedReward);
    QuestData& data = challenge->second;
    data.m_hash = quest->GetHash();
    data.m_statId = FindStatOf(*quest);
    data.m_hasCollectedReward = false;
    // The quest's reward object belongs to the quest and is overwritten whenever PickQuest draws
    // that quest again, so the challenge keeps a Reward of its own.
    const Questbook::Reward& reward = quest->GetReward() ? *quest->GetReward() : Questbook::Reward::Empty;
    data.m_reward = Questbook::Reward(reward.GetValue(), reward.GetStringValue(), reward.GetType());
    data.m_startTimeStamp = Engine::Time::Now();
    // Starts the new quest from zero even when its statistic was already counted today. The reset
    // uses the id stored above and applies to the shared total, so another challenge counting the
    // same statistic starts over as well.
    ResetDailyCounter(data.m_statId);
    ClearChallengeFlags(_name);
}

Questbook::QuestbookObject* DailyChallengesSaveData::PickQuest(const Candidates& _candidates,
                                                               const Categories& _avoided, const Engine::String& _name)
{
    return PickQuest(_candidates, _avoided, _name, Engine::String());
}

// Draws quests at random without putting them back until one has a category that is not avoided.
// The last quest left is taken whatever its category, so the loop ends and a quest is always
// returned for a non-empty list. With categories 4, 4 and 5 and 4 avoided, the quest of category 5
// wins in any order of draws; with just 4 and 4, the second one drawn is returned.
Questbook::QuestbookObject* DailyChallengesSaveData::PickQuest(const Candidates& _candidates,
                                                               const Categories& _avoided, const Engine::String& _name,
                                                               const Engine::String& _excludedReward)
{
    Candidates left = _candidates;
    Questbook::QuestbookObject* quest = nullptr;
    for (;;) {
        quest = left[size_t(Engine::RandomRange(0, int32_t(left.size())))];
        left.erase(std::find(left.begin(), left.end(), quest));
        const uint32_t category = uint32_t(GetStatCategory(int32_t(FindStatOf(*quest))));
        if (left.empty() || std::find(_avoided.begin(), _avoided.end(), category) == _avoided.end())
            break;
    }
    // A quest without a reward of its own keeps the drawn one nowhere.
    if (Questbook::Reward* reward = quest->GetReward()) {
        const Json::Value* weights = SaveJson::Find(m_settings, "reward_weights");
        // The weights are kept per challenge name. When they are missing, an empty value goes on
        // and each kind weighs 1.
        const Json::Value* ours = weights ? SaveJson::Find(*weights, _name.CStr()) : nullptr;
        const Engine::String type = PickRewardType(ours ? *ours : Json::Value(), _excludedReward);
        PickRewardValue(type, _name, *reward);
    }
    return quest;
}

Engine::String DailyChallengesSaveData::PickRewardType(const Json::Value& _weights, const Engine::String& _excluded)
{
    std::vector<std::pair<int64_t, const char*>> entries;
    int64_t total = 0;
    for (const char* type : kRewardTypes) {
        // Weights are summed in 64 bits, as several large 32-bit weights would overflow an
        // int32_t.
        int64_t weight = _excluded == type ? 0 : SaveJson::Read<int32_t>(_weights, type, 1);
        entries.emplace_back(weight, type);
        // A negative weight adds nothing here and is skipped in the walk below, so it acts as 0.
        total += std::max<int64_t>(weight, 0);
    }
    // Lightest first; kinds of equal weight keep the order of kRewardTypes, so a given draw leads
    // to the same kind each time.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& _a, const auto& _b) { return _a.first < _b.first; });
    // Reached when the weights are all zero or negative, or when the one kind with a weight is the
    // excluded one.
    if (total <= 0)
        return Engine::String();
    // RandomRange takes 32-bit bounds, so a larger total is capped rather than cut off by the
    // cast.
    const int64_t draw = Engine::RandomRange(0, int32_t(std::min<int64_t>(total, INT32_MAX)));
    int64_t sum = 0;
    for (const auto& [weight, type] : entries) {
        if (weight <= 0)
            continue;
        sum += weight;
        if (sum >= draw)
            return type;
    }
    return Engine::String();
}

void DailyChallengesSaveData::PickRewardValue(const Engine::String& _type, const Engine::String& _difficulty,
                                              Questbook::Reward& _reward) const
{
    // Gathers each positive amount listed for this kind and difficulty. An amount listed twice is
    // entered twice and so is drawn more often.
    std::vector<int32_t> amounts;
    for (const Json::Value& element : SaveJson::ReadArray(m_settings, "rewards")) {
        const int32_t value = SaveJson::Read<int32_t>(element, "value", 0);
        if (value > 0 && SaveJson::ReadText(element, "difficulty", "") == _difficulty
            && SaveJson::ReadText(element, "type", "") == _type)
            amounts.push_back(value);
    }
    // Without an amount of its own a local event runs for its configured time (0 when
    // the kind is not configured).
    int32_t amount = 1;
    if (_type == "Double_Points" || _type == "Triple_Swap") {
        const LocalEventService* local = LocalEventService::Find();
        amount = local != nullptr ? int32_t(local->GetEventDuration(_type)) : 0;
    }
    // A listed amount replaces the default, including the local event's configured time.
    if (!amounts.empty())
        amount = amounts[size_t(Engine::RandomRange(0, int32_t(amounts.size())))];
    // The kind goes into StringValue, where GrantChallengeReward looks for it; the reward's Type
    // is left as it was.
    _reward.SetStringValue(_type);
    _reward.SetValue(amount);
}

void DailyChallengesSaveData::SortDailyQuestsByDifficulty(const Questbook::Questbook* _book, Candidates& _easy,
                                                          Candidates& _medium, Candidates& _hard, bool _requirementsOnly)
{
    // The lists are emptied even without a book, so callers can take an empty list as nothing to
    // draw.
    _easy.clear();
    _medium.clear();
    _hard.clear();
    if (_book == nullptr)
        return;
    Candidates* lists[3] = {&_easy, &_medium, &_hard};
    // The lists hold plain pointers to quests the book owns, so they must not outlive it.
    for (const auto& [name, quest] : _book->GetQuestsByName()) {
        if (_requirementsOnly && !quest->AreRequirementsMet())
            continue;
        for (int i = 0; i < 3; ++i)
            if (quest->GetDifficulty() == kChallengeNames[i])
                lists[i]->push_back(quest.get());
    }
}

bool DailyChallengesSaveData::FindDailyQuestByHash(const Questbook::Questbook* _book, uint32_t _hash,
                                                   Questbook::QuestbookObject*& _quest)
{
    _quest = _book != nullptr ? _book->FindQuestByHash(_hash) : nullptr;
    return _quest != nullptr;
}

bool DailyChallengesSaveData::GrantChallengeReward(const Questbook::Reward& _reward)
{
    const Engine::String& type = _reward.GetStringValue();
    const bool known = std::any_of(std::begin(kRewardTypes), std::end(kRewardTypes),
                                   [&type](const char* _type) { return type == _type; });
    // Unknown kinds are turned away before a tier is created, since the tier is used below without
    // a null check.
    if (!known || IEventProfileCB::s_profile == nullptr)
        return false;
    std::unique_ptr<ICollectionRewardTier> tier(RewardUtils::CreateRewardTier(type));
    // A negative amount becomes 0 before the cast; -1 would otherwise turn into 4294967295.
    tier->Set(type, uint32_t(std::max(_reward.GetValue(), 0)), 0);
    // A power-up reward gives no more than the power-up reward cap.
    tier->Set(type, tier->GetAmount(), 0);
    return tier->Grant(kQuestRewardSource);
}

bool DailyChallengesSaveData::StartDay(uint32_t _day, const Questbook::Questbook* _dailyBook)
{
    // Tests for a different day, not a later one, so a device clock set back draws new challenges
    // too.
    if (_day == m_day)
        return false;
    Candidates candidates[3];
    SortDailyQuestsByDifficulty(_dailyBook, candidates[0], candidates[1], candidates[2], false);
    // All three lists are checked before anything changes. If one is empty, the old quests, totals
    // and day stay, and a later call can try again. Quests with unmet requirements are included
    // here, unlike in SkipChallenge.
    for (const Candidates& list : candidates)
        if (list.empty())
            return false;
    m_dailyCounters.clear();
    m_statsDirty = true;
    Engine::String easyReward;
    for (int i = 0; i < 3; ++i) {
        Categories avoided;
        for (int other = 0; other < 3; ++other) {
            const QuestData& data = m_challenges[kChallengeNames[other]];
            // Avoids the categories of the other two challenges as they stand at this moment. For
            // "Easy" both are still the previous quests; for "Medium", "Easy" is already today's;
            // for "Hard" both are. A previous quest whose reward was collected gives 0, so its
            // category may come up again.
            if (other != i)
                avoided.push_back(data.m_hasCollectedReward ? 0 : uint32_t(GetStatCategory(int32_t(data.m_statId))));
        }
        // "Medium" may not repeat the reward kind "Easy" has just drawn; "Hard" has no such limit.
        AssignNewQuest(kChallengeNames[i], candidates[i], avoided, i == 1 ? easyReward : Engine::String());
        if (i == 0)
            easyReward = m_challenges[kChallengeNames[0]].m_reward.GetStringValue();
    }
    m_skipsUsed = 0;
    // Has to follow the loop, because AssignNewQuest clears the flags of its challenge. 0x07 sets
    // bits 0 to 2 and leaves bits 3 to 5 clear.
    m_eventFlags = 0x07;
    m_day = _day;
    return true;
}

void DailyChallengesSaveData::SkipChallenge(const Engine::String& _difficulty, const Questbook::Questbook* _dailyBook)
{
    const auto challenge = m_challenges.find(_difficulty);
    Candidates lists[3];
    SortDailyQuestsByDifficulty(_dailyBook, lists[0], lists[1], lists[2], true);
    const auto index = std::find(std::begin(kChallengeNames), std::end(kChallengeNames), _difficulty);
    // The iterator tells the position in kChallengeNames, which is also the position of the
    // matching list.
    if (challenge == m_challenges.end() || index == std::end(kChallengeNames))
        return;
    const Candidates& candidates = lists[index - std::begin(kChallengeNames)];
    if (candidates.empty())
        return;
    // The challenge's own category is avoided along with the other two, to make the replacement a
    // different kind of task. If every candidate is avoided, PickQuest still returns one, which
    // can be the same quest.
    Categories avoided;
    for (const char* name : kChallengeNames)
        avoided.push_back(uint32_t(GetStatCategory(int32_t(m_challenges[name].m_statId))));
    AssignNewQuest(_difficulty, candidates, avoided);
    // AssignNewQuest leaves the skip time alone, so it is set here. Calls that return early above
    // neither set it nor count a skip; the number of skips is not limited here.
    challenge->second.m_skipTimeStamp = Engine::Time::Now();
    ++m_skipsUsed;
}

// The remembered id is what FindStatOf picks up, so quest progress must be read through here.
// GetDailyTotal suits other readers, as it leaves no trace.
uint32_t DailyChallengesSaveData::GetDailyCount(uint32_t _statId)
{
    m_lastDailyStat = _statId;
    return GetDailyTotal(_statId);
}

uint32_t DailyChallengesSaveData::GetDailyTotal(uint32_t _statId) const
{
    const auto found = m_dailyCounters.find(_statId);
    return found == m_dailyCounters.end() ? 0 : found->second;
}

void DailyChallengesSaveData::AddDailyStat(uint32_t _statId, uint32_t _amount)
{
    // A statistic without an entry starts from 0.
    m_dailyCounters[_statId] += _amount;
    m_statsDirty = true;
}

void DailyChallengesSaveData::ResetDailyCounter(uint32_t _statId)
{
    const auto found = m_dailyCounters.find(_statId);
    if (found != m_dailyCounters.end())
        found->second = 0;
}

void DailyChallengesSaveData::ClearChallengeFlags(const Engine::String& _name)
{
    // For "Medium", 0x3F becomes 0x2D. An unknown name has mask 0, whose complement keeps all
    // bits.
    m_eventFlags &= ~FlagsOf(_name);
}

// The pointer leads into the map: a later assignment changes the data behind it, and Reset makes
// it invalid.
const DailyChallengesSaveData::QuestData* DailyChallengesSaveData::GetQuestData(const Engine::String& _name) const
{
    const auto found = m_challenges.find(_name);
    return found == m_challenges.end() ? nullptr : &found->second;
}

uint32_t DailyChallengesSaveData::GetQuestStatId(const Engine::String& _name) const
{
    const QuestData* data = GetQuestData(_name);
    return data ? data->m_statId : 0;
}

const Questbook::Reward& DailyChallengesSaveData::GetQuestReward(const Engine::String& _name) const
{
    const QuestData* data = GetQuestData(_name);
    return data ? data->m_reward : Questbook::Reward::Empty;
}

bool DailyChallengesSaveData::IsQuestFlagSet(const Engine::String& _name) const
{
    const QuestData* data = GetQuestData(_name);
    return data && data->m_hasCollectedReward;
}

bool DailyChallengesSaveData::MarkRewardCollected(const Engine::String& _name)
{
    const auto found = m_challenges.find(_name);
    // Refusing a second collection also keeps the day count right: the test below can succeed just
    // once per set of quests, on the last reward collected. The reward itself is granted
    // elsewhere, by GrantChallengeReward.
    if (found == m_challenges.end() || found->second.m_hasCollectedReward)
        return false;
    found->second.m_hasCollectedReward = true;
    if (std::all_of(m_challenges.begin(), m_challenges.end(),
                    [](const auto& _entry) { return _entry.second.m_hasCollectedReward; }))
        ++m_daysCompleted;
    return true;
}

void DailyChallengesSaveData::Reset()
{
    m_lastDailyStat = 0;
    m_eventFlags = 0;
    m_dailyCounters.clear();
    m_statsDirty = false;
    m_challenges.clear();
    // The names are put back because loading fills existing entries. The remote settings are not
    // player data and stay.
    for (const char* name : kChallengeNames)
        m_challenges[name] = QuestData();
    m_skipsUsed = 0;
    m_day = 0;
    m_daysCompleted = 0;
}

void DailyChallengesSaveData::WriteJson(Json::Value& _json) const
{
    _json["Day"] = SaveJson::Number(m_day);
    _json["EventFlags"] = SaveJson::Number(m_eventFlags);
    _json["SkipsUsed"] = SaveJson::Number(m_skipsUsed);
    _json["DaysCompleted"] = SaveJson::Number(m_daysCompleted);
    // JSON keys are text, so the statistic ids are written as decimal strings and parsed back in
    // ReadJson.
    Json::Value& counters = _json["DailyChallengeCollection"] = Json::Value(Json::objectValue);
    for (const auto& [statId, count] : m_dailyCounters)
        counters[std::to_string(statId)] = SaveJson::Number(count);
    for (const auto& [name, data] : m_challenges) {
        Json::Value& challenge = _json[name.CStr()] = Json::Value(Json::objectValue);
        challenge["StatId"] = SaveJson::Number(data.m_statId);
        challenge["Hash"] = SaveJson::Number(data.m_hash);
        challenge["StartTimeStamp"] = SaveJson::Number(data.m_startTimeStamp);
        challenge["SkipTimeStamp"] = SaveJson::Number(data.m_skipTimeStamp);
        challenge[CollectedKey(name)] = data.m_hasCollectedReward;
        // The reward's fields lie directly in the challenge's object, next to the quest's, and
        // ReadJson hands that whole object to the reward to read.
        challenge["Value"] = SaveJson::Number(data.m_reward.GetValue());
        challenge["StringValue"] = SaveJson::Text(data.m_reward.GetStringValue());
        challenge["Type"] = SaveJson::Text(data.m_reward.GetType());
    }
}

void DailyChallengesSaveData::ReadJson(const Json::Value& _json)
{
    m_day = SaveJson::Read<uint32_t>(_json, "Day", 0);
    // Drops bits beyond the six that belong to the three challenges.
    m_eventFlags = SaveJson::Read<uint32_t>(_json, "EventFlags", 0) & 0x3F;
    m_skipsUsed = SaveJson::Read<uint32_t>(_json, "SkipsUsed", 0);
    m_daysCompleted = SaveJson::Read<uint32_t>(_json, "DaysCompleted", 0);
    const Json::Value* counters = SaveJson::Find(_json, "DailyChallengeCollection");
    if (counters && counters->isObject()) {
        for (const std::string& key : counters->getMemberNames()) {
            const long id = std::strtol(key.c_str(), nullptr, 10);
            // A key that is not a number parses as 0 and is dropped with the other ids outside 1
            // to 63. Counters already in the map but absent from the JSON are kept.
            if (id >= 1 && id <= 63)
                m_dailyCounters[uint32_t(id)] = SaveJson::Read<uint32_t>(*counters, key.c_str(), 0);
        }
    }
    for (auto& [name, data] : m_challenges) {
        const Json::Value* challenge = SaveJson::Find(_json, name.CStr());
        // A challenge missing from the JSON keeps what it has.
        if (!challenge)
            continue;
        data.m_statId = SaveJson::Read<uint32_t>(*challenge, "StatId", 0);
        data.m_hash = SaveJson::Read<uint32_t>(*challenge, "Hash", 0);
        data.m_startTimeStamp = SaveJson::Read<uint32_t>(*challenge, "StartTimeStamp", 0);
        data.m_skipTimeStamp = SaveJson::Read<uint32_t>(*challenge, "SkipTimeStamp", 0);
        data.m_hasCollectedReward = SaveJson::ReadBool(*challenge, CollectedKey(name).c_str(), false);
        data.m_reward.Deserialise(*challenge);
    }
}

void DailyChallengesSaveData::MergeJson(const Json::Value& _other)
{
    const uint32_t otherDay = SaveJson::Read<uint32_t>(_other, "Day", 0);
    // A later day wins whole: its quests are different, so merging totals or flags would mix two
    // days.
    if (otherDay > m_day) {
        Deserialise(_other);
        return;
    }
    if (otherDay < m_day)
        return;
    DailyChallengesSaveData other;
    // Read into a separate object, so this one's values are still there to compare with.
    other.ReadJson(_other);
    m_eventFlags |= other.m_eventFlags;
    m_skipsUsed = std::max(m_skipsUsed, other.m_skipsUsed);
    m_daysCompleted = std::max(m_daysCompleted, other.m_daysCompleted);
    // The larger total is kept, not the sum, since both saves may hold the same play: 3 and 5 give
    // 5. A statistic found just in the other save is added.
    for (const auto& [statId, count] : other.m_dailyCounters)
        m_dailyCounters[statId] = std::max(m_dailyCounters[statId], count);
    for (auto& [name, data] : m_challenges) {
        const QuestData& theirs = other.m_challenges[name];
        // With a different quest on the other side, its collected mark and skip time say nothing
        // about ours, so ours stays untouched.
        if (theirs.m_hash != data.m_hash)
            continue;
        data.m_hasCollectedReward = data.m_hasCollectedReward || theirs.m_hasCollectedReward;
        data.m_skipTimeStamp = std::max(data.m_skipTimeStamp, theirs.m_skipTimeStamp);
    }
}

} // namespace Kelvane::Fizzgrove
