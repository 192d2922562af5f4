#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/Signal.h"
#include "source/Questbook/IQuest.h"
#include "source/gui/Button.h"
#include "source/map/WidgetAnimator.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

struct GUIScene;

// One quest row of the quest book's chapters: title, icon, target, reward and
// either its progress (open quest) or a collect button (completed quest). The
// row slides when its chapter opens or closes.
class QuestWidget : public Button {
    KELVANE_CLASS(QuestWidget, Button)

public:
    static constexpr float kSlideMs = 150.0f;

    // Built from the layout's "challenge_comp" dialog.
    QuestWidget(IQuest* _quest, GUIScene& _layout);

    // Slides the row by _offset from where it stands over 150 ms, after _delay ms.
    void SlideBy(uint32_t _delay, float _offset);
    bool Update() override;

    IQuest* GetQuest() const { return m_quest.Get(); }
    const WidgetAnimator& GetAnimator() const { return *m_animator; }

    // The row whose reward was collected.
    Crosslane_Legacy::Signal1<QuestWidget*> m_collectedSignal;

private:
    void ShowProgress();
    void OnCollect(const Engine::String& _name);

    Engine::SharedPtr<IQuest> m_quest;
    Engine::SharedPtr<WidgetAnimator> m_animator;
    uint32_t m_slideDelayMs = 0;
};

// The quest row that asks the player to connect to the social network: a
// connect button until the quest is complete, then a collect button. It
// follows the login on the frame after it changes.
class FacebookConnectWidget : public Button {
    KELVANE_CLASS(FacebookConnectWidget, Button)

public:
    // Built from the layout's "facebook_comp" dialog.
    FacebookConnectWidget(IQuest* _quest, GUIScene& _layout);

    void UpdateButtons();
    bool Update() override;

    Crosslane_Legacy::Signal1<IQuest*> m_collectSignal;
    Crosslane_Legacy::Signal0 m_connectSignal;

private:
    void OnCollect(const Engine::String&) { m_collectSignal.Emit(m_quest.Get()); }
    void OnConnect(const Engine::String&) { m_connectSignal.Emit(); }

    Engine::SharedPtr<IQuest> m_quest;
    bool m_loggedIn = false;
};

} // namespace Kelvane::Fizzgrove
