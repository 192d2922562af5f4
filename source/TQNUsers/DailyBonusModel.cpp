/*
 * Claims the current day's reward and saves, loads and merges the cycle's state, whose fields come
 * from DailyBonusCycle. A claim turns the current index into a quest hash, looks that hash up in
 * the application's daily-rewards book and has the owning player grant the reward. An index of -1
 * stands for no day.
 */
#include "source/TQNUsers/DailyBonusModel.h"

#include "engine/Application/Application.h"
#include "source/Questbook/Questbook.h"
#include "source/TQNUsers/Save/SaveJson.h"
#include "source/TQNUsers/TQNPlayer.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

using SaveJson::Read;

// Reads the quest hashes in saved order and keeps the first of each: 5, 9, 5 becomes 5, 9. The
// order matters because currentQuestIndex is a position in this list.
std::vector<uint32_t> ReadHashes(const Json::Value& _json)
{
    std::vector<uint32_t> hashes;
    for (uint32_t hash : SaveJson::ReadNumbers<uint32_t>(_json, "encounteredQuests"))
        if (std::find(hashes.begin(), hashes.end(), hash) == hashes.end())
            hashes.push_back(hash);
    return hashes;
}

} // namespace

void DailyBonusModel::ClaimCurrentReward()
{
    // Marked before the lookups, so the day counts as claimed even when no book, quest or reward
    // is found below.
    consumedIndex = currentQuestIndex;
    if (currentQuestIndex < 0 || size_t(currentQuestIndex) >= encounteredQuests.size())
        return;
    const Engine::Application* application = Engine::Application::s_current;
    const auto* book = application ? application->GetComponent<Questbook::QuestbookDailyRewards>() : nullptr;
    const Questbook::QuestbookObject* quest =
        book ? book->FindQuestByHash(encounteredQuests[size_t(currentQuestIndex)]) : nullptr;
    // A quest may carry no reward, so both pointers are checked; the owner is used unchecked and
    // must outlive this model.
    if (quest && quest->GetReward())
        m_owner->GrantReward(quest->GetReward()->GetType(), quest->GetReward()->GetValue(), "quest_complete_reward");
}

void DailyBonusModel::Reset()
{
    ResetCycle();
}

void DailyBonusModel::WriteJson(Json::Value& _json) const
{
    _json["currentQuestIndex"] = SaveJson::Number(currentQuestIndex);
    _json["consumedIndex"] = SaveJson::Number(consumedIndex);
    _json["lastTimestamp"] = SaveJson::Number(lastTimestamp);
    _json["encounteredQuests"] = SaveJson::NumberList(encounteredQuests);
}

void DailyBonusModel::ReadJson(const Json::Value& _json)
{
    currentQuestIndex = Read<int32_t>(_json, "currentQuestIndex", -1);
    consumedIndex = Read<int32_t>(_json, "consumedIndex", -1);
    lastTimestamp = Read<uint32_t>(_json, "lastTimestamp", 0);
    encounteredQuests = ReadHashes(_json);
}

void DailyBonusModel::MergeJson(const Json::Value& _other)
{
    // As the record was designed: the copy wins unless it is the later one.
    if (Read<uint32_t>(_other, "lastTimestamp", 0) > lastTimestamp)
        return;
    // A copy without a proper list leaves ours in place, while an empty array replaces it.
    if (SaveJson::Find(_other, "encounteredQuests") && _other["encounteredQuests"].isArray())
        encounteredQuests = ReadHashes(_other);
    lastTimestamp = Read<uint32_t>(_other, "lastTimestamp", 0);
    currentQuestIndex = Read<int32_t>(_other, "currentQuestIndex", -1);
    // A missing index reads as -1, which is lower than any claimed day, so it never undoes a claim
    // made here.
    consumedIndex = std::max(consumedIndex, Read<int32_t>(_other, "consumedIndex", -1));
}

} // namespace Kelvane::Fizzgrove
