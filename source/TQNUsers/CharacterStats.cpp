/*
 * Maps a character type to the stat ids announced for it, and saves, loads and merges that
 * character's two career counters. The id lookups are static and read fixed tables only. The three
 * JSON methods share the same two keys, so a key renamed in one has to change in all of them.
 */
#include "source/TQNUsers/CharacterStats.h"

#include "source/TQNUsers/Save/SaveJson.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {
// By character type 1-11; every other type announces 44.
constexpr int32_t kLevelsCompleteIds[] = {25, 28, 26, 27, 44, 29, 30, 31, 32, 33, 34};
// Types 5 and 7 give 44 here although they lie inside the table; type 7 still has its own
// levels-complete id, 30.
constexpr int32_t kPowerPopsIds[] = {35, 38, 36, 37, 44, 39, 44, 40, 41, 42, 43};
constexpr int32_t kOtherStatId = 44;
} // namespace

int32_t CharacterStats::GetLevelsCompleteStatId(int32_t _characterType)
{
    // The table starts at type 1, so type 2 reads entry 1 and gives 28, while type 0 or 12 gives
    // 44.
    return _characterType >= 1 && _characterType <= 11 ? kLevelsCompleteIds[_characterType - 1] : kOtherStatId;
}

int32_t CharacterStats::GetPowerPopsStatId(int32_t _characterType)
{
    return _characterType >= 1 && _characterType <= 11 ? kPowerPopsIds[_characterType - 1] : kOtherStatId;
}

void CharacterStats::WriteJson(Json::Value& _json) const
{
    _json["levelsComplete"] = SaveJson::Number(m_levelsComplete);
    _json["popsActivated"] = SaveJson::Number(m_popsActivated);
}

void CharacterStats::ReadJson(const Json::Value& _json)
{
    m_levelsComplete = SaveJson::Read<uint32_t>(_json, "levelsComplete", 0);
    m_popsActivated = SaveJson::Read<uint32_t>(_json, "popsActivated", 0);
}

void CharacterStats::MergeJson(const Json::Value& _other)
{
    // The larger value, not the sum, so merging the same copy twice counts nothing twice: 7 here
    // and 5 there stay 7.
    m_levelsComplete = std::max(m_levelsComplete, SaveJson::Read<uint32_t>(_other, "levelsComplete", 0));
    m_popsActivated = std::max(m_popsActivated, SaveJson::Read<uint32_t>(_other, "popsActivated", 0));
}

} // namespace Kelvane::Fizzgrove
