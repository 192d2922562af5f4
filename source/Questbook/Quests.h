#pragma once
#include "engine/Core/String.h"
#include "source/Questbook/Types.h"

#include <cstdint>

namespace Kelvane::Fizzgrove::Questbook {

// A main-book quest as the chapters show it: typed by its first condition, it
// measures its own progress from the player's progress on the world map (map 1).
// An invalid quest (its level or area cannot be resolved) goes into no chapter.
class Quest {
public:
    explicit Quest(const QuestbookObject& _entry);
    virtual ~Quest() = default;

    // The profile has not recorded the quest's reward collected.
    virtual bool IsPending() const;
    virtual bool IsComplete() const = 0;
    virtual int32_t GetProgress() const = 0;
    virtual int32_t GetTarget() const = 0;
    // Progress over target, at most 1.
    virtual float GetProgressFraction() const;

    bool IsValid() const { return m_valid; }
    uint32_t GetHash() const { return m_hash; }
    const Engine::String& GetTitle() const { return m_title; }
    int32_t GetChapterId() const { return m_chapterId; }
    uint32_t GetIconId() const { return m_iconId; }
    int32_t GetDisplayNumber() const { return m_displayNumber; }
    const Reward& GetReward() const { return m_reward; }
    int32_t GetRewardValue() const { return m_reward.GetValue(); }

protected:
    // The chapter becomes the area of map 1's level _level; invalid when it has none.
    void SetChapterOfLevel(int32_t _level);

    bool m_valid = true;
    uint32_t m_hash = 0;
    Engine::String m_title;
    Reward m_reward;
    int32_t m_chapterId = 0;
    uint32_t m_iconId = 0;
    int32_t m_displayNumber = 0;
    int32_t m_target = 0;
};

// "Connect to Facebook": held apart from the chapters.
class FacebookConnectQuest : public Quest {
public:
    using Quest::Quest;
    bool IsComplete() const override;
    int32_t GetProgress() const override { return 0; }
    int32_t GetTarget() const override { return 1; }
};

// Three stars on every level of an area ("3StarArea<n>"); the target is fixed at construction.
class ThreeStarsAllLevelsInAreaQuest : public Quest {
public:
    explicit ThreeStarsAllLevelsInAreaQuest(const QuestbookObject& _entry);
    bool IsComplete() const override { return GetProgress() >= GetTarget(); }
    int32_t GetProgress() const override;
    int32_t GetTarget() const override { return m_target; }
};

// Three stars on one level ("3StarLevel<n>").
class ThreeStarLevelQuest : public Quest {
public:
    explicit ThreeStarLevelQuest(const QuestbookObject& _entry);
    bool IsComplete() const override { return GetProgress() >= GetTarget(); }
    int32_t GetProgress() const override;
    int32_t GetTarget() const override { return 3; }
};

// A level won at least once ("CompleteLevel<n>"); progress is the level reached.
class ReachLevelQuest : public Quest {
public:
    explicit ReachLevelQuest(const QuestbookObject& _entry);
    bool IsComplete() const override;
    int32_t GetProgress() const override;
    int32_t GetTarget() const override { return m_target; }
};

// A golden-feather total ("<n>GoldFeathers"), against the cached total.
class ReachGoldFeatherScoreQuest : public Quest {
public:
    explicit ReachGoldFeatherScoreQuest(const QuestbookObject& _entry);
    bool IsComplete() const override { return GetProgress() >= GetTarget(); }
    int32_t GetProgress() const override;
    int32_t GetTarget() const override { return m_target; }
};

// A star total ("<n>Stars"), against the cached total.
class ReachStarTotalQuest : public Quest {
public:
    explicit ReachStarTotalQuest(const QuestbookObject& _entry);
    bool IsComplete() const override { return GetProgress() >= GetTarget(); }
    int32_t GetProgress() const override;
    int32_t GetTarget() const override { return m_target; }
};

} // namespace Kelvane::Fizzgrove::Questbook
