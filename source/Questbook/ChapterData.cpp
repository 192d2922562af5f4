/*
 * Turns the main questbook's entries into typed quests, groups them by area and counts the
 * finished ones whose reward is still waiting. The constructor runs SetupChapters, and GetInstance
 * constructs just once, so the shared chapters reflect the book as it stood at the first call.
 * RefreshCompletedCount has to run before the completed count or the two static totals mean
 * anything. GetAreaTitle passes the chapters by and searches the book afresh.
 */
#include "source/Questbook/ChapterData.h"

#include "source/Questbook/IQuestGameState.h"
#include "source/Questbook/IconMap.h"
#include "source/Questbook/Questbook.h"
#include "source/map/model/WorldProgress.h"

namespace Kelvane::Fizzgrove::Questbook {

namespace {

constexpr int32_t kChapterMap = 1;
const Engine::String kFacebookTitle("Connect to Facebook");

// A chapter takes its title from its area's three-stars quest.
bool IsTitleQuest(const Quest& _quest)
{
    return dynamic_cast<const ThreeStarsAllLevelsInAreaQuest*>(&_quest) != nullptr;
}

// The typed quest of an entry by the name of its first condition; null for none.
std::shared_ptr<Quest> MakeQuest(const QuestbookObject& _entry)
{
    // Only the first condition decides the type, by an exact match of its name; later conditions
    // play no part in the choice.
    const AtomicFunction* first = _entry.GetFirstFunction();
    if (!first)
        return nullptr;
    const Engine::String& kind = first->GetName();
    if (kind == "ThreeStarArea")
        return std::make_shared<ThreeStarsAllLevelsInAreaQuest>(_entry);
    if (kind == "ThreeStarLevel")
        return std::make_shared<ThreeStarLevelQuest>(_entry);
    if (kind == "GoldenFeatherTotal")
        return std::make_shared<ReachGoldFeatherScoreQuest>(_entry);
    if (kind == "NumStars")
        return std::make_shared<ReachStarTotalQuest>(_entry);
    if (kind == "LevelCompleted")
        return std::make_shared<ReachLevelQuest>(_entry);
    return nullptr;
}

bool IsFinished(const Quest& _quest)
{
    return _quest.IsPending() && _quest.IsComplete();
}

} // namespace

std::vector<std::shared_ptr<Quest>> Chapter::GetPendingQuests() const
{
    std::vector<std::shared_ptr<Quest>> pending;
    for (const std::shared_ptr<Quest>& quest : m_quests)
        if (quest->IsPending())
            pending.push_back(quest);
    return pending;
}

ChapterData::ChapterData()
{
    SetupChapters();
}

std::shared_ptr<ChapterData> ChapterData::GetInstance()
{
    // Initialising a local static is thread-safe, and it happens on the first call only. A first
    // call before the book is loaded yields an instance without chapters.
    static const std::shared_ptr<ChapterData> instance = std::make_shared<ChapterData>();
    return instance;
}

void ChapterData::SetupChapters()
{
    // The chapters are not cleared first, so a second run on the same instance would append every
    // quest again.
    const Questbook* book = Questbook::FindMain();
    if (!book)
        return;
    for (const auto& [name, entry] : book->GetQuestsByName()) {
        // Tested before the type, so this quest never enters a chapter. That is why
        // RefreshCompletedCount has to count it separately.
        if (entry->GetTitle() == kFacebookTitle) {
            m_facebookQuest = std::make_shared<FacebookConnectQuest>(*entry);
            continue;
        }
        const std::shared_ptr<Quest> quest = MakeQuest(*entry);
        // Validity comes before the chapter lookup, because GetChapter creates what it does not
        // find and an unresolved quest would leave a stray chapter behind.
        if (!quest || !quest->IsValid())
            continue;
        if (IsTitleQuest(*quest))
            GetChapter(quest->GetChapterId())->SetTitle(entry->GetSuperTitle());
        GetChapter(quest->GetChapterId())->AddQuest(quest);
    }
}

Engine::String ChapterData::GetAreaTitle(int32_t _area)
{
    const Questbook* book = Questbook::FindMain();
    if (!book)
        return {};
    for (const auto& [name, entry] : book->GetQuestsByName()) {
        const std::shared_ptr<Quest> quest = MakeQuest(*entry);
        if (quest && quest->IsValid() && quest->GetChapterId() == _area && IsTitleQuest(*quest))
            return entry->GetSuperTitle();
    }
    return {};
}

std::shared_ptr<Chapter> ChapterData::GetChapter(int32_t _id)
{
    // Indexing inserts a null pointer for a new id, and the reference lets the next lines fill
    // that slot in place. Even a mere query therefore adds a chapter to the map.
    std::shared_ptr<Chapter>& chapter = m_chapters[_id];
    if (!chapter)
        chapter = std::make_shared<Chapter>(_id);
    return chapter;
}

void ChapterData::RefreshCompletedCount()
{
    const IQuestGameState* state = IQuestGameState::Get();
    // Without a game state or world progress the previous totals stay and the quests are still
    // counted. The totals go first, so a quest that reads them while being counted sees the new
    // values.
    if (const WorldProgress* progress = state ? state->GetWorldProgress() : nullptr) {
        s_goldFeatherTotal = progress->CountSpecialBirdLevels(kChapterMap);
        s_starTotal = progress->GetTotalStars();
    }
    int32_t count = 0;
    for (const auto& [id, chapter] : m_chapters)
        for (const std::shared_ptr<Quest>& quest : chapter->GetQuests())
            count += IsFinished(*quest) ? 1 : 0;
    if (m_facebookQuest && IsFinished(*m_facebookQuest))
        ++count;
    m_completedCount = count;
}

uint32_t ChapterData::GetRewardIconId(const Quest& _quest)
{
    // The icon map's reward table: the same pictures as the reward panels.
    const IconMap* icons = IconMap::Find();
    return icons ? icons->GetRewardIcon(_quest.GetReward().GetType()) : 0;
}

} // namespace Kelvane::Fizzgrove::Questbook
