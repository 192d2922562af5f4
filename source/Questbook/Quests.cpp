#include "source/Questbook/Quests.h"

#include "source/Questbook/ChapterData.h"
#include "source/Questbook/IQuestGameState.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/state/ConnectionManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace Kelvane::Fizzgrove::Questbook {

namespace {

constexpr int32_t kQuestMap = 1;
constexpr uint32_t kAreaIcon = 0x1729761D;
constexpr uint32_t kLevelIcon = 0x70B71F46;
constexpr uint32_t kFeatherIcon = 0x6C26327F;
constexpr uint32_t kStarIcon = 0x5BCC7FD6;

// A decimal number from the start of the text (blanks and a sign allowed); 0 when
// there is none, clamped to 32 bits.
int32_t ReadNumber(const std::string& _text)
{
    const long value = std::strtol(_text.c_str(), nullptr, 10);
    return int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// The entry's name without its first _prefixLength characters, as a number.
int32_t NumberAfter(const QuestbookObject& _entry, size_t _prefixLength)
{
    const std::string name = _entry.GetName().CStr();
    return name.size() > _prefixLength ? ReadNumber(name.substr(_prefixLength)) : 0;
}

// The number before the first occurrence of _word in the entry's name; false without it.
bool NumberBefore(const QuestbookObject& _entry, const char* _word, int32_t& _number)
{
    const std::string name = _entry.GetName().CStr();
    const size_t at = name.find(_word);
    if (at == std::string::npos)
        return false;
    _number = ReadNumber(name.substr(0, at));
    return true;
}

WorldProgress* Progress()
{
    const IQuestGameState* state = IQuestGameState::Get();
    return state ? state->GetWorldProgress() : nullptr;
}

} // namespace

Quest::Quest(const QuestbookObject& _entry)
    : m_hash(_entry.GetHash()), m_title(_entry.GetTitle()),
      m_reward(_entry.GetReward() ? *_entry.GetReward() : Reward::Empty)
{
}

bool Quest::IsPending() const
{
    const IQuestGameState* state = IQuestGameState::Get();
    return !state || !state->HasCompletedQuest(m_hash);
}

float Quest::GetProgressFraction() const
{
    const int32_t target = GetTarget();
    // A target of nothing is reached at once.
    return target <= 0 ? 1.0f : std::min(float(GetProgress()) / float(target), 1.0f);
}

void Quest::SetChapterOfLevel(int32_t _level)
{
    const IQuestGameState* state = IQuestGameState::Get();
    const WorldDataModel* world = state ? state->GetWorld() : nullptr;
    const MapDescription* map = world ? world->GetMap(kQuestMap) : nullptr;
    const MapDescriptionArea* area = map && _level > 0 ? map->GetAreaOfLevel(uint32_t(_level)) : nullptr;
    if (area)
        m_chapterId = int32_t(area->GetAreaId());
    else
        m_valid = false;
}

bool FacebookConnectQuest::IsComplete() const
{
    return ConnectionManager::GetInstance().IsConnected();
}

ThreeStarsAllLevelsInAreaQuest::ThreeStarsAllLevelsInAreaQuest(const QuestbookObject& _entry) : Quest(_entry)
{
    m_chapterId = NumberAfter(_entry, 9); // "3StarArea"
    m_iconId = kAreaIcon;
    const WorldProgress* progress = Progress();
    const uint32_t levels = progress && m_chapterId > 0 ? progress->GetAreaLevelCount(kQuestMap, uint32_t(m_chapterId)) : 0;
    m_target = int32_t(3 * levels);
    m_valid = levels > 0;
}

int32_t ThreeStarsAllLevelsInAreaQuest::GetProgress() const
{
    const WorldProgress* progress = Progress();
    return progress ? int32_t(progress->GetAreaStars(kQuestMap, uint32_t(m_chapterId))) : 0;
}

ThreeStarLevelQuest::ThreeStarLevelQuest(const QuestbookObject& _entry) : Quest(_entry)
{
    m_target = NumberAfter(_entry, 10); // "3StarLevel"
    m_displayNumber = m_target;
    m_iconId = kLevelIcon;
    SetChapterOfLevel(m_target);
}

int32_t ThreeStarLevelQuest::GetProgress() const
{
    const WorldProgress* progress = Progress();
    return progress ? int32_t(progress->GetStars(kQuestMap, uint32_t(m_displayNumber))) : 0;
}

ReachLevelQuest::ReachLevelQuest(const QuestbookObject& _entry) : Quest(_entry)
{
    m_target = NumberAfter(_entry, 13); // "CompleteLevel"
    m_displayNumber = m_target;
    m_iconId = kLevelIcon;
    SetChapterOfLevel(m_target);
}

bool ReachLevelQuest::IsComplete() const
{
    const WorldProgress* progress = Progress();
    MapProgress* map = progress ? progress->GetMapProgress(kQuestMap) : nullptr;
    const LevelProgress* level = map ? map->GetLevelProgress(uint32_t(m_target)) : nullptr;
    return level && level->numWins != 0;
}

int32_t ReachLevelQuest::GetProgress() const
{
    // The levels finished on the way: the level reached is the one still to play, so a new
    // player has finished none, and only the won level itself fills the row.
    if (IsComplete())
        return m_target;
    const WorldProgress* progress = Progress();
    const int32_t finished = progress ? int32_t(progress->GetLevelReached(kQuestMap)) - 1 : 0;
    return std::clamp(finished, 0, std::max(m_target - 1, 0));
}

ReachGoldFeatherScoreQuest::ReachGoldFeatherScoreQuest(const QuestbookObject& _entry) : Quest(_entry)
{
    m_iconId = kFeatherIcon;
    // A name without the word has no number: the quest is left out.
    if (!NumberBefore(_entry, "GoldFeathers", m_target)) {
        m_valid = false;
        return;
    }
    m_displayNumber = m_target;
    SetChapterOfLevel(m_target);
}

int32_t ReachGoldFeatherScoreQuest::GetProgress() const
{
    return int32_t(ChapterData::GetGoldFeatherTotal());
}

ReachStarTotalQuest::ReachStarTotalQuest(const QuestbookObject& _entry) : Quest(_entry)
{
    m_iconId = kStarIcon;
    if (!NumberBefore(_entry, "Stars", m_target)) {
        m_valid = false;
        return;
    }
    m_displayNumber = m_target;
    SetChapterOfLevel(m_target > 0 ? (m_target + 2) / 3 : 0);
}

int32_t ReachStarTotalQuest::GetProgress() const
{
    return int32_t(ChapterData::GetStarTotal());
}

} // namespace Kelvane::Fizzgrove::Questbook
