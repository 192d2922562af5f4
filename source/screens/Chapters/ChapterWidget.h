#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/Signal.h"
#include "source/Questbook/ChapterData.h"
#include "source/Questbook/IQuest.h"
#include "source/gui/Button.h"
#include "source/map/WidgetAnimator.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

struct GUIScene;
class Dialog;
class QuestWidget;

// A quest of the chapters as the quest rows show it.
class ChapterQuestRow : public IQuest {
    KELVANE_CLASS(ChapterQuestRow, IQuest)

public:
    explicit ChapterQuestRow(std::shared_ptr<Questbook::Quest> _quest) : m_quest(std::move(_quest)) {}

    uint32_t GetQuestId() const override { return m_quest->GetHash(); }
    Engine::String GetTitleKey() const override { return m_quest->GetTitle(); }
    uint32_t GetIconId() const override { return m_quest->GetIconId(); }
    int32_t GetTargetAmount() const override { return m_quest->GetDisplayNumber(); }
    uint32_t GetRewardIconId() const override { return Questbook::ChapterData::GetRewardIconId(*m_quest); }
    int32_t GetRewardAmount() const override { return m_quest->GetRewardValue(); }
    bool IsCompleted() const override { return m_quest->IsComplete(); }
    int32_t GetCurrentCount() const override { return m_quest->GetProgress(); }
    int32_t GetTargetCount() const override { return m_quest->GetTarget(); }

private:
    std::shared_ptr<Questbook::Quest> m_quest;
};

// One chapter of the quest book: its area's title, numbers and art, and its open quests
// below it while expanded. Locked chapters (the next area) show their lock; chapters
// without open quests their tick. A chapter with a quest ready to claim opens expanded.
class ChapterWidget : public Button {
    KELVANE_CLASS(ChapterWidget, Button)

public:
    static constexpr float kQuestRowHeight = 100.0f;
    static constexpr float kMoveMs = 150.0f;
    // The expand and collapse buttons click with a sound of their own.
    static constexpr int32_t kExpandSound = 10;

    ChapterWidget(std::shared_ptr<Questbook::Chapter> _chapter, bool _locked, GUIScene& _layout);

    void Expand();
    void Collapse();
    // Moves the widget by _dy over 150 ms.
    void MoveBy(float _dy);
    bool Update() override;

    bool IsExpanded() const { return m_expanded; }
    bool IsLocked() const { return m_locked; }
    const Questbook::Chapter& GetChapter() const { return *m_chapter; }
    size_t GetOpenQuestCount() const { return m_chapter->GetPendingQuests().size(); }
    // "area_locked", "area_complete" or "area_active", whichever shows; a press on it
    // asks for the area.
    Button* GetState() const { return m_state; }
    Engine::Node* GetQuestContainer() const { return m_quests.Get(); }

    Crosslane_Legacy::Signal1<ChapterWidget*> m_questClaimedSignal;
    Crosslane_Legacy::Signal1<ChapterWidget*> m_expandRequestedSignal;
    Crosslane_Legacy::Signal1<ChapterWidget*> m_collapseRequestedSignal;
    Crosslane_Legacy::Signal1<ChapterWidget*> m_areaPressedSignal;

private:
    void UpdateAchievementTotal();
    void AddChapterArt();
    void StartAchievementSwing();
    void RefreshTouchExtents();
    void OnExpandClicked(const Engine::String&) { m_expandRequestedSignal.Emit(this); }
    void OnCollapseClicked(const Engine::String&) { m_collapseRequestedSignal.Emit(this); }
    void OnStateClicked(const Engine::String&) { m_areaPressedSignal.Emit(this); }
    void OnQuestWidgetClaimed(QuestWidget* _widget);

    bool m_expanded = false;
    bool m_locked = false;
    std::shared_ptr<Questbook::Chapter> m_chapter;
    GUIScene& m_layout;
    Engine::Node* m_tick = nullptr;
    Button* m_expandButton = nullptr;
    Button* m_collapseButton = nullptr;
    Button* m_state = nullptr;
    Engine::SharedPtr<WidgetAnimator> m_mover;
    Engine::SharedPtr<Engine::Node> m_quests;
};

} // namespace Kelvane::Fizzgrove
