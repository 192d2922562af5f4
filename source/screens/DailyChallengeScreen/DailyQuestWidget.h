#pragma once
#include "engine/Core/String.h"
#include "source/gui/Button.h"
#include "source/gui/TimerWidget.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

namespace Questbook {
class QuestbookObject;
}

// One row of the daily challenges: the challenge's quest with its title, progress
// bar and a countdown to the end of the UTC day while it runs, then a claim button
// once it is done and the completed label once claimed. The row redraws only when
// its quest passes from running to done; only its child buttons take touches.
class DailyQuestWidget : public Button {
public:
    enum eShownState : int32_t { kNothingShown = 0, kInProgress = 1, kComplete = 2 };

    // Over _face, for the challenge _questName ("Easy", "Medium", "Hard") of the
    // profile's daily challenges, which must hold it.
    DailyQuestWidget(const Engine::String& _questName, Dialog* _face);

    bool Update() override;
    void Refresh();
    void RefreshCountdown();

    // The last second of _now's UTC day.
    static uint32_t EndOfUtcDay(uint32_t _now);

    int32_t GetShownState() const { return m_shownState; }
    const TimerWidget& GetCountdown() const { return m_countdown; }

private:
    void ShowComplete(const Engine::String& _progressText);
    void ShowInProgress(int32_t _progress, int32_t _target, const Engine::String& _progressText);
    void UpdateFillBar(int32_t _progress, int32_t _target);
    void AddRewardBoxWobble();
    void OnClaimClicked(const Engine::String& _button);
    void OnSkipClicked(const Engine::String& _button);
    void Show(const char* _name, bool _visible) const;

    int32_t m_shownState = kNothingShown;
    Engine::String m_questName;
    const Questbook::QuestbookObject* m_quest = nullptr;
    TimerWidget m_countdown{TimerWidget::kServerTime};
    Button* m_claimButton = nullptr;
};

} // namespace Kelvane::Fizzgrove
