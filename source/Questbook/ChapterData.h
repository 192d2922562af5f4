#pragma once
#include "source/Questbook/Quests.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove::Questbook {

// The quests of one area of the world map, in questbook order.
class Chapter {
public:
    explicit Chapter(int32_t _id) : m_id(_id) {}

    int32_t GetId() const { return m_id; }
    const Engine::String& GetTitle() const { return m_title; }
    void SetTitle(const Engine::String& _title) { m_title = _title; }
    void AddQuest(std::shared_ptr<Quest> _quest) { m_quests.push_back(std::move(_quest)); }
    size_t GetQuestCount() const { return m_quests.size(); }
    const std::vector<std::shared_ptr<Quest>>& GetQuests() const { return m_quests; }
    // The quests whose reward is not collected yet, in chapter order.
    std::vector<std::shared_ptr<Quest>> GetPendingQuests() const;

private:
    int32_t m_id = 0;
    Engine::String m_title;
    std::vector<std::shared_ptr<Quest>> m_quests;
};

// The main questbook grouped into chapters, one per area of the world map, plus
// the social-network quest held apart. Built once from the book as loaded then;
// quest progress is live except the two totals, which RefreshCompletedCount caches.
class ChapterData {
public:
    // Builds the chapters from the running application's main book.
    ChapterData();

    // The one instance, made on first use and kept until the process ends.
    static std::shared_ptr<ChapterData> GetInstance();

    // Walks the main book by name and files each typed quest under its chapter;
    // entries whose first condition names no quest type, or that cannot be resolved,
    // are left out.
    void SetupChapters();
    // The chapter of that id, made empty when there is none yet.
    std::shared_ptr<Chapter> GetChapter(int32_t _id);
    const std::map<int32_t, std::shared_ptr<Chapter>>& GetChapters() const { return m_chapters; }
    // May be null.
    std::shared_ptr<FacebookConnectQuest> GetFacebookQuest() const { return m_facebookQuest; }
    // Recounts the two totals, then the finished quests whose reward is not collected.
    void RefreshCompletedCount();
    int32_t GetCompletedCount() const { return m_completedCount; }
    // The icon of the quest's reward kind (the icon map's); 0 for a kind without one.
    static uint32_t GetRewardIconId(const Quest& _quest);
    // The title of the area's chapter as the main book holds it now; empty for an area
    // without one or before the book is loaded.
    static Engine::String GetAreaTitle(int32_t _area);

    // The totals as of the last RefreshCompletedCount.
    static uint32_t GetGoldFeatherTotal() { return s_goldFeatherTotal; }
    static uint32_t GetStarTotal() { return s_starTotal; }

private:
    std::map<int32_t, std::shared_ptr<Chapter>> m_chapters;
    std::shared_ptr<FacebookConnectQuest> m_facebookQuest;
    int32_t m_completedCount = 0;

    static inline uint32_t s_goldFeatherTotal = 0;
    static inline uint32_t s_starTotal = 0;
};

} // namespace Kelvane::Fizzgrove::Questbook
