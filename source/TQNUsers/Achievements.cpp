/*
 * Keeps the player's completed achievements and leaderboard values, and decides from the progress
 * on map 1 which achievements to unlock. Map 1 is split into stages: area 1 gives two, levels 1 to
 * 15 and the rest, and a later area gives one. A stage's index picks its ids from the tables, and
 * the unlock goes through TQNPlayer. Some functions scan the whole progress and others look at the
 * one level just played; both number the stages alike. Achievements are held by id in memory but
 * saved by name.
 */
#include "source/TQNUsers/Achievements.h"

#include "source/TQNUsers/Save/SaveJson.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

namespace Kelvane::Fizzgrove {

namespace {

using Entry = std::pair<const char*, const char*>; // id, name

// The position is the stage index minus 1, so entries must not be moved or sorted. The ids follow
// no such sequence: stage 6 has "17" here and "16" in kCompletion.
constexpr Entry kThreeStar[] = {
    {"001", "3StarOne"},         {"002", "3StarTwo"},          {"003", "3StarThree"},
    {"004", "3StarFour"},        {"005", "3StarFive"},         {"17", "3StarSix"},
    {"18", "3StarSeven"},        {"20", "3StarEight"},         {"22", "3StarNine"},
    {"24", "3StarTen"},          {"26", "3StarEleven"},        {"28", "3StarTwelve"},
    {"30", "3StarThirteen"},     {"32", "3StarFourteen"},      {"34", "3StarFifteen"},
    {"36", "3StarSixteen"},      {"38", "3StarSeventeen"},     {"40", "3StarEighteen"},
    {"43", "3StarNineteen"},     {"45", "3StarTwenty"},        {"47", "3StarTwentyone"},
    {"49", "3StarTwentytwo"},    {"51", "3StarTwentyThree"},   {"53", "3StarTwentyfour"},
    {"55", "3StarTwentyfive"},   {"57", "3StarTwentysix"},     {"59", "3StarTwentyseven"},
    {"61", "3StarTwentyeight"},  {"63", "3StarTwentynine"}};
// Ordered by stage like kThreeStar, but one entry longer: 30 stages against 29.
constexpr Entry kCompletion[] = {
    {"006", "CompleteOne"},        {"007", "CompleteTwo"},         {"008", "CompleteThree"},
    {"009", "CompleteFour"},       {"010", "CompleteFive"},        {"16", "CompleteSix"},
    {"19", "CompleteSeven"},       {"21", "CompleteEight"},        {"23", "CompleteNine"},
    {"25", "CompleteTen"},         {"27", "CompleteEleven"},       {"29", "CompleteTwelve"},
    {"31", "CompleteThirteen"},    {"33", "CompleteFourteen"},     {"35", "CompleteFifteen"},
    {"37", "CompleteSixteen"},     {"39", "CompleteSeventeen"},    {"41", "CompleteEighteen"},
    {"42", "CompleteNineteen"},    {"44", "CompleteTwenty"},       {"46", "CompleteTwentyone"},
    {"48", "CompleteTwentytwo"},   {"50", "CompleteTwentythree"},  {"52", "CompleteTwentyfour"},
    {"54", "CompleteTwentyfive"},  {"56", "CompleteTwentysix"},    {"58", "CompleteTwentyseven"},
    {"60", "CompleteTwentyeight"}, {"62", "CompleteTwentynine"},   {"64", "CompleteThirty"}};
constexpr Entry kOthers[] = {
    {"011", "Squeal"}, {"012", "SpinPig"}, {"013", "Brindle"}, {"014", "Smash"}, {"015", "Boost"}};
// What each of the others asks of the player (TQNPlayer and the level count them).
constexpr Entry kOtherTitles[] = {{"011", "Drop 3 pigs"},
                                  {"012", "Roll a pig a full turn"},
                                  {"013", "Drop 1,000 pigs"},
                                  {"014", "Break 1,000 blocks"},
                                  {"015", "Use a bird's power"}};
// Indexed by leaderboard key. Keys start at 1, so the empty first entry keeps key and position
// equal.
constexpr const char* kLeaderboardTitles[] = {"", "Stars", "Pigs dropped", "Karro's feathers", "Skeen's feathers",
                                              "Flitz's feathers"};
// The keys of the saved JSON, in the same order as the titles. A renamed entry would no longer
// find its saved value, which then reads as 0.
constexpr const char* kLeaderboardNames[] = {"", "stars", "pigs", "karro_feathers", "skeen_feathers",
                                             "flitz_feathers"};

// This order also decides the order of the completed list after a read.
const std::span<const Entry> kTables[] = {kThreeStar, kCompletion, kOthers};

// Returns a pointer into the static tables, which stays valid, or null when no entry matches.
template <typename Match>
const Entry* FindEntry(Match _match)
{
    for (std::span<const Entry> table : kTables)
        for (const Entry& entry : table)
            if (_match(entry))
                return &entry;
    return nullptr;
}

// Stars of map 1's levels _first to _last.
uint32_t StarsOfLevels(const WorldProgress& _progress, uint32_t _first, uint32_t _last)
{
    uint32_t stars = 0;
    // Both ends are included, and a _first above _last gives 0.
    for (uint32_t level = _first; level <= _last; ++level)
        stars += _progress.GetStars(1, level);
    return stars;
}

bool LevelsCompleted(const WorldProgress& _progress, const MapDescriptionArea& _area)
{
    // An area without levels counts as completed, because all_of is true for an empty range.
    return std::all_of(_area.GetLevels().begin(), _area.GetLevels().end(), [&](const MapDescriptionLevel* _level) {
        return _progress.IsLevelCompleted(1, _level->GetNumber());
    });
}

} // namespace

namespace AchievementTable {

// Looks through all three tables and returns "" for an unknown id.
Engine::String GetName(const Engine::String& _id)
{
    const Entry* entry = FindEntry([&](const Entry& _entry) { return _id == _entry.first; });
    return entry ? entry->second : "";
}

Engine::String GetId(const Engine::String& _name)
{
    const Entry* entry = FindEntry([&](const Entry& _entry) { return _name == _entry.second; });
    return entry ? entry->first : "";
}

// _index counts from 1, and an index outside the table gives "". Index 6 reads position 5, which
// is "17"; index 30 is already past the end here, while it still has a completion id.
Engine::String GetThreeStarId(int32_t _index)
{
    return _index >= 1 && _index <= int32_t(std::size(kThreeStar)) ? kThreeStar[_index - 1].first : "";
}

Engine::String GetCompletionId(int32_t _index)
{
    return _index >= 1 && _index <= int32_t(std::size(kCompletion)) ? kCompletion[_index - 1].first : "";
}

// The stage number comes from the position in the table: "17" stands at position 5 and becomes
// "Three stars: stage 6". An id found in none of the tables is returned unchanged.
Engine::String GetTitle(const Engine::String& _id)
{
    // Stage k is achievement index k: the first half of area 1, then area 1, then area k - 1.
    for (size_t index = 0; index < std::size(kThreeStar); ++index)
        if (_id == kThreeStar[index].first)
            return ("Three stars: stage " + std::to_string(index + 1)).c_str();
    for (size_t index = 0; index < std::size(kCompletion); ++index)
        if (_id == kCompletion[index].first)
            return ("Stage " + std::to_string(index + 1) + " complete").c_str();
    for (const Entry& other : kOtherTitles)
        if (_id == other.first)
            return other.second;
    return _id;
}

} // namespace AchievementTable

// Returns true just the first time an id is added, so a caller can tell a new achievement from a
// repeated one. This check is also what keeps the list free of duplicates.
bool Achievements::Complete(const Engine::String& _id)
{
    if (IsComplete(_id))
        return false;
    m_completed.push_back(_id);
    return true;
}

bool Achievements::IsComplete(const Engine::String& _id) const
{
    return std::find(m_completed.begin(), m_completed.end(), _id) != m_completed.end();
}

void Achievements::WriteJson(Json::Value& _json) const
{
    // Starting from an empty object makes an empty list save as {} and not as null.
    _json = Json::Value(Json::objectValue);
    // Names are the link between saving and reading, so an id has to be in kTables to survive the
    // round trip.
    for (const Engine::String& id : m_completed)
        _json[AchievementTable::GetName(id).CStr()] = true;
}

// The list is emptied first, so input that is not an object leaves no achievements.
void Achievements::ReadJson(const Json::Value& _json)
{
    m_completed.clear();
    MergeJson(_json);
}

// Adds to the list and removes nothing, so merging two saves gives the union of both.
void Achievements::MergeJson(const Json::Value& _other)
{
    if (!_other.isObject())
        return;
    // In table order, so a read gives the same list whatever order the file has.
    for (std::span<const Entry> table : kTables)
        for (const Entry& entry : table)
            if (const Json::Value* value = SaveJson::Find(_other, entry.second); value && !value->isNull())
                Complete(entry.first);
}

int64_t AchievementLeaderboards::GetValue(int32_t _key) const
{
    // Uses find because operator[] would insert the missing key, which a const method cannot do.
    const auto found = m_values.find(_key);
    return found == m_values.end() ? 0 : found->second;
}

Engine::String AchievementLeaderboards::GetLeaderboardId(int32_t _key)
{
    static const char* const ids[] = {"", "0001", "0002", "0003", "0004", "0005"};
    // The range check guards the array access; key 0 is inside it but has no leaderboard and gives
    // "".
    return _key >= 0 && _key <= 5 ? ids[_key] : "";
}

// Compares against the ids of keys 1 to 5 and returns an unknown id unchanged.
Engine::String AchievementLeaderboards::GetLeaderboardTitle(const Engine::String& _id)
{
    for (int32_t key = 1; key <= 5; ++key)
        if (_id == GetLeaderboardId(key))
            return kLeaderboardTitles[key];
    return _id;
}

void AchievementLeaderboards::Reset()
{
    // Keys outside 1 to 5 are dropped, and those five exist with 0 from here on.
    m_values.clear();
    for (int32_t key = 1; key <= 5; ++key)
        m_values[key] = 0;
}

void AchievementLeaderboards::WriteJson(Json::Value& _json) const
{
    _json = Json::Value(Json::objectValue);
    for (const auto& [key, value] : m_values)
        if (key >= 1 && key <= 5)
            _json[kLeaderboardNames[key]] = SaveJson::Number(value);
}

void AchievementLeaderboards::ReadJson(const Json::Value& _json)
{
    for (int32_t key = 1; key <= 5; ++key)
        m_values[key] = std::max<int64_t>(SaveJson::Read<int64_t>(_json, kLeaderboardNames[key], 0), 0);
}

void AchievementLeaderboards::MergeJson(const Json::Value& _other)
{
    for (int32_t key = 1; key <= 5; ++key)
        m_values[key] = std::max(m_values[key], SaveJson::Read<int64_t>(_other, kLeaderboardNames[key], 0));
}

// Maps an area to its stage index. Level 15 of area 1 gives 1 and level 16 gives 2; area 2 follows
// with 3, whatever the level number.
int32_t GetAchievementAreaIndex(uint32_t _areaId, uint32_t _levelNumber)
{
    if (_areaId == 1)
        return _levelNumber < 16 ? 1 : 2;
    return int32_t(_areaId) + 1;
}

// Works from the furthest level reached and not from a level just played, so it also fills in
// achievements that were missed before.
void CheckAreaCompletionAchievements(const WorldProgress& _progress, const WorldDataModel& _world,
                                     TQNPlayer& _player)
{
    const MapDescription* map = _world.GetMap(1);
    const MapDescriptionLevel* reached = map ? map->GetLevel(_progress.GetLevelReached(1)) : nullptr;
    // Covers both a world without map 1 and a reached level that the map does not have.
    if (!reached)
        return;
    const int32_t index = GetAchievementAreaIndex(reached->GetAreaId(), reached->GetNumber());
    // Having reached a later stage is taken as proof for the earlier ones, whose levels are not
    // checked again. A level reached in area 3 has index 4, so stages 3, 2 and 1 are unlocked.
    for (int32_t earlier = index - 1; earlier >= 1; --earlier)
        _player.UnlockAchievement(AchievementTable::GetCompletionId(earlier));
    const MapDescriptionArea* current = map->GetArea(uint32_t(_progress.GetPosition().areaId));
    if (_progress.GetPosition().mapId == 1 && current && LevelsCompleted(_progress, *current))
        _player.UnlockAchievement(AchievementTable::GetCompletionId(index));
}

// Checks all stages of map 1 in one pass, while CheckAreaThreeStarAchievement looks at the stage
// of a single level.
void CheckAreaThreeStarAchievements(const WorldProgress& _progress, const WorldDataModel& _world,
                                    TQNPlayer& _player)
{
    const MapDescription* map = _world.GetMap(1);
    if (!map)
        return;
    // 15 levels with 3 stars each make 45. The stage's last level has to exist in the map before
    // its stars are counted.
    if (map->GetLevel(15) && StarsOfLevels(_progress, 1, 15) == 45)
        _player.UnlockAchievement(AchievementTable::GetThreeStarId(1));
    if (map->GetLevel(30) && StarsOfLevels(_progress, 16, 30) == 45)
        _player.UnlockAchievement(AchievementTable::GetThreeStarId(2));
    for (const auto& [areaId, area] : map->GetAreas()) {
        // Area 1 was handled above in two halves. An empty area has to be skipped, since its 0
        // stars would equal 3 * 0 and unlock the achievement.
        if (areaId < 2 || area->GetLevels().empty())
            continue;
        uint32_t stars = 0;
        for (const MapDescriptionLevel* level : area->GetLevels())
            stars += _progress.GetStars(1, level->GetNumber());
        // An area of 20 levels needs exactly 60 stars. The index areaId + 1 matches
        // GetAchievementAreaIndex for areas from 2 on.
        if (stars == 3 * area->GetLevels().size())
            _player.UnlockAchievement(AchievementTable::GetThreeStarId(int32_t(areaId) + 1));
    }
}

void OnLevelCompletedForAchievements(const MapDescriptionLevel& _level, TQNPlayer& _player)
{
    const MapDescriptionArea* area = _level.GetArea();
    if (!area)
        return;
    const uint32_t number = _level.GetNumber();
    // Level 15 ends the first stage although it is not the last level of area 1, so it needs its
    // own test. The other comparison is by address, so _level has to be the area's own object and
    // not a copy.
    const bool lastOfArea = area->GetLastLevel() == &_level || (area->GetAreaId() == 1 && number == 15);
    if (lastOfArea)
        _player.UnlockAchievement(
            AchievementTable::GetCompletionId(GetAchievementAreaIndex(area->GetAreaId(), number)));
}

void OnLevelWonForAchievements(const MapDescriptionLevel& _level, uint32_t _starsEarned, TQNPlayer& _player)
{
    // A win with fewer stars cannot complete a three-star stage. The new stars have to be stored
    // in the world progress before this call, because the check adds up the stored ones.
    if (_starsEarned == 3)
        CheckAreaThreeStarAchievement(_level, _player.GetWorldProgress(), _player);
}

void CheckAreaThreeStarAchievement(const MapDescriptionLevel& _level, const WorldProgress& _progress,
                                   TQNPlayer& _player)
{
    const MapDescriptionArea* area = _level.GetArea();
    // The later use of the area's first and last level relies on the area not being empty.
    if (!area || area->GetLevels().empty())
        return;
    const uint32_t areaId = area->GetAreaId();
    const uint32_t number = _level.GetNumber();
    uint32_t stars = 0;
    // Holds for both halves of area 1, with 15 levels of 3 stars each; other areas replace it
    // below.
    uint32_t target = 45;
    if (areaId == 1) {
        stars = number < 16 ? StarsOfLevels(_progress, 1, 15) : StarsOfLevels(_progress, 16, 30);
    } else {
        stars = _progress.GetAreaStars(1, areaId);
        // Counts the levels by their numbers, which assumes they run without gaps: levels 31 to 50
        // give 3 * (50 - 31 + 1) = 60.
        target = 3 * (area->GetLastLevel()->GetNumber() - area->GetFirstLevel()->GetNumber() + 1);
    }
    if (stars == target)
        _player.UnlockAchievement(AchievementTable::GetThreeStarId(GetAchievementAreaIndex(areaId, number)));
}

void UpdateStarsLeaderboardValue(const WorldDataModel& _world, TQNPlayer& _player)
{
    const MapDescription* map = _world.GetMap(1);
    int64_t stars = 0;
    // Area ids are tried from 1 upwards and the first missing one ends the sum, so areas behind a
    // gap would not count. Without map 1 the loop does not run and the value becomes 0.
    for (uint32_t areaId = 1; map && map->GetArea(areaId); ++areaId)
        stars += _player.GetWorldProgress().GetAreaStars(1, areaId);
    _player.GetAchievementLeaderboards().SetValue(1, stars);
}

void UpdateFeathersLeaderboardValue(TQNPlayer& _player)
{
    // Key 4 is the entry "skeen_feathers". The count is taken anew from the progress and replaces
    // the old value, so repeated calls do not add up.
    _player.GetAchievementLeaderboards().SetValue(4, _player.GetWorldProgress().CountLevelsWithBirdFlags(1, 2));
}

} // namespace Kelvane::Fizzgrove
