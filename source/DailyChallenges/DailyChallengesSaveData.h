#pragma once
#include "source/Questbook/Types.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace Questbook {
class Questbook;
}

// The player's daily challenges: three quests a day, "Easy", "Medium" and "Hard",
// each with its reward, today's totals of the daily statistics the quests count,
// and the flags the activities screen and the tutorials read. A new day (by the
// device's local calendar) draws three new quests from the daily quest book.
class DailyChallengesSaveData : public ISaveComponent {
public:
    // Ids of the daily statistics. Ids between the named ones count the same
    // statistic by bird (5-15, 17-27) or by colour (29-33, 35-39).
    enum eChallenge : int32_t {
        kDaily_PigsDropped = 1,
        kDaily_GiftsSent = 2,
        kDaily_GoldFeathersEarned = 3,
        kDaily_LevelsComplete = 4,
        kDaily_PowerPopsActivated = 16,
        kDaily_BubblesPopped = 28,
        kDaily_BubblesDropped = 34,
        kDaily_BubblesSwapped = 40,
        kDaily_BounceShots = 41,
        kDaily_BubblesPoppedOnSpikes = 42,
        kDaily_BombsActivated = 43,
        kDaily_BlitzActivated = 44,
        kDaily_SplashActivated = 45,
        kDaily_PopFruitsActivated = 46,
        kDaily_BoostsUsed = 47,
        kDaily_FireballsUsed = 48,
        kDaily_RainbowsUsed = 49,
        kDaily_CrushesUsed = 50,
        kDaily_EagleEyesUsed = 51,
        kDaily_PowerupRefillsBought = 52,
        kDaily_GoldSpent = 53,
        kDaily_ItemsCollected = 54,
        kDaily_ZephraLevelsComplete = 55,
        kDaily_ZephraPowerPopsActivated = 56,
        kDaily_NumHalloweenKarroLevelsComplete = 57,
        kDaily_NumHalloweenKarroPowerPopsActivated = 58,
    };

    // One challenge: the quest assigned today and its reward (the reward's kind is
    // kept in its StringValue, the amount in its Value).
    struct QuestData {
        uint32_t m_statId = 0; // the daily statistic the quest counts; 0 for none
        uint32_t m_hash = 0;
        uint32_t m_startTimeStamp = 0;
        uint32_t m_skipTimeStamp = 0;
        bool m_hasCollectedReward = false;
        Questbook::Reward m_reward;

        bool operator==(const QuestData& _other) const;
    };

    using Candidates = std::vector<Questbook::QuestbookObject*>;
    using Categories = std::vector<uint32_t>;

    static constexpr const char* kChallengeNames[3] = {"Easy", "Medium", "Hard"};

    // The three challenges, each with an empty quest.
    DailyChallengesSaveData();

    // The first quest of that name in the list, or null.
    static Questbook::QuestbookObject* FindQuestByName(const Engine::String& _name, const Candidates& _quests);
    // The category 1-9 of a daily statistic id 1-63; 0 for any other id.
    static int32_t GetStatCategory(int32_t _statId);
    static int32_t StatCategory(int32_t _statId) { return GetStatCategory(_statId); }

    // The daily quest book's quests split by their difficulty, in the book's order (others
    // are left out); with _requirementsOnly only those whose unlock requirements are met.
    static void SortDailyQuestsByDifficulty(const Questbook::Questbook* _book, Candidates& _easy, Candidates& _medium,
                                            Candidates& _hard, bool _requirementsOnly);
    // The daily quest book's quest of that hash through _quest; null and false when absent.
    static bool FindDailyQuestByHash(const Questbook::Questbook* _book, uint32_t _hash,
                                     Questbook::QuestbookObject*& _quest);
    // Gives the player a challenge's reward by its kind (the reward's StringValue) and
    // amount: gold, a power-up (capped as rewarded power-ups are), endless-level tickets,
    // unlimited-lives time, or a local event started or extended by that many seconds.
    // False, granting nothing, for another kind or before a profile.
    static bool GrantChallengeReward(const Questbook::Reward& _reward);

    // Gives the challenge a new quest from the candidates (one whose statistic's
    // category is not avoided where the candidates allow), with a reward drawn
    // for it; its skip time stays. Nothing for an unknown name or no candidates.
    void AssignNewQuest(const Engine::String& _name, const Candidates& _candidates, const Categories& _avoided);
    void AssignChallenge(const Engine::String& _difficulty, const Candidates& _candidates, const Categories& _avoided)
    {
        AssignNewQuest(_difficulty, _candidates, _avoided);
    }
    // A random candidate as above, its reward replaced by one drawn for the challenge.
    Questbook::QuestbookObject* PickQuest(const Candidates& _candidates, const Categories& _avoided,
                                          const Engine::String& _name);
    // A reward kind drawn by the weights (an object of kind: weight; 1 for a kind
    // without a number), the excluded kind weighing 0; empty when none can be drawn.
    static Engine::String PickRewardType(const Json::Value& _weights, const Engine::String& _excluded);
    // The amount for the kind and difficulty from the "rewards" settings, into the reward.
    void PickRewardValue(const Engine::String& _type, const Engine::String& _difficulty, Questbook::Reward& _reward) const;

    // The remote "daily_challenges" settings the draws read ("reward_weights", "rewards").
    void SetSettings(const Json::Value& _settings) { m_settings = _settings; }

    // Draws the day's three challenges when _day (days since 1970 on the local
    // calendar) is not the stored day and the daily quest book has quests: new
    // quests, today's totals cleared, no skips used, the first flag of each
    // challenge set. True when it drew.
    bool StartDay(uint32_t _day, const Questbook::Questbook* _dailyBook);
    // Gives the challenge another quest from the daily quest book (one whose requirements
    // are met), avoiding the categories of all three, and counts a skip.
    void SkipChallenge(const Engine::String& _difficulty, const Questbook::Questbook* _dailyBook);

    // Today's total of a statistic, remembering the id as the last one read.
    uint32_t GetDailyCount(uint32_t _statId);
    uint32_t GetDailyStat(uint32_t _statId) { return GetDailyCount(_statId); }
    // Today's total, without taking it as read.
    uint32_t GetDailyTotal(uint32_t _statId) const;
    void AddDailyStat(uint32_t _statId, uint32_t _amount);
    // The total becomes 0 when there is one; no entry is added.
    void ResetDailyCounter(uint32_t _statId);
    void ResetDailyStat(uint32_t _statId) { ResetDailyCounter(_statId); }
    // Clears the challenge's two flags; other names change nothing.
    void ClearChallengeFlags(const Engine::String& _name);
    void ClearQuestFlags(const Engine::String& _name) { ClearChallengeFlags(_name); }
    bool IsFlagSet(uint32_t _mask) const { return (m_eventFlags & _mask) != 0; }
    void SetFlag(uint32_t _mask) { m_eventFlags |= _mask; }
    uint32_t GetFlags() const { return m_eventFlags; }

    bool HasQuest(const Engine::String& _name) const { return m_challenges.contains(_name); }
    // Null for an unknown name.
    const QuestData* GetQuestData(const Engine::String& _name) const;
    uint32_t GetQuestStatId(const Engine::String& _name) const;
    // The reward, or the empty reward for an unknown name.
    const Questbook::Reward& GetQuestReward(const Engine::String& _name) const;
    // True once the challenge's reward has been collected.
    bool IsQuestFlagSet(const Engine::String& _name) const;
    // Marks the reward collected; counts a completed day when all three are. False
    // for an unknown name or a reward already collected.
    bool MarkRewardCollected(const Engine::String& _name);
    uint32_t GetSkipsUsed() const { return m_skipsUsed; }
    uint32_t GetDay() const { return m_day; }
    uint32_t GetDaysCompleted() const { return m_daysCompleted; }
    int32_t GetLastDailyStat() const { return int32_t(m_lastDailyStat); }

    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;
    // A later day replaces this one; the same day keeps the larger totals and skips,
    // and a challenge holding the same quest keeps any collected reward.
    void MergeJson(const Json::Value& _other) override;

private:
    void AssignNewQuest(const Engine::String& _name, const Candidates& _candidates, const Categories& _avoided,
                        const Engine::String& _excludedReward);
    Questbook::QuestbookObject* PickQuest(const Candidates& _candidates, const Categories& _avoided,
                                          const Engine::String& _name, const Engine::String& _excludedReward);
    // The statistic a quest counts: the id its progress read leaves behind.
    uint32_t FindStatOf(const Questbook::QuestbookObject& _quest);

    uint32_t m_lastDailyStat = 0; // scratch, not saved
    uint32_t m_eventFlags = 0;
    std::map<uint32_t, uint32_t> m_dailyCounters;
    bool m_statsDirty = false;
    std::map<Engine::String, QuestData> m_challenges;
    uint32_t m_skipsUsed = 0;
    uint32_t m_day = 0;
    uint32_t m_daysCompleted = 0;
    Json::Value m_settings;
};

} // namespace Kelvane::Fizzgrove
