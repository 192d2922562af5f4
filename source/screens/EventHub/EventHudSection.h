#pragma once
#include "source/gui/HudSection.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;
class TextLabel;
class Widget;

// A map HUD section for the current special event: the time until its start while it
// counts down, its title and the time left while it runs, or, below the event's unlock
// level, a lock text with the level instead of the time. The derived section owns the
// buttons the labels live in and binds them; this one counts down, blinks the colons and
// decides what is visible. Labels are borrowed from the layout.
class EventHudSection : public HudSection {
public:
    EventHudSection(Engine::Node* _node, int32_t _anchor) : HudSection(_node, _anchor) {}

    // Slides in, then draws the event icon.
    virtual void OnShow();
    virtual void OnHide() { Hide(); }
    void Update(float _dtMs) override;
    // The derived section binds its labels for the current event here.
    virtual void SetupForEvent() {}
    // The derived section draws the event icon here.
    virtual void UpdateEventIcon() {}

    // The labels of _button's content: the three numbers and two colons always (null where
    // missing); the title, unlock, level and start-in labels only where the button has them.
    void BindLabels(Button* _button);
    // Shows the section for the current event and works out whether it is unlocked; or hides it.
    void SetShown(bool _shown);
    bool IsShown() const { return m_shown; }
    // Whether the current event is unlocked, the node touchable exactly then; false and no
    // change without a current event.
    bool ApplyUnlockState();
    void UpdateLabelVisibility();
    // Two-digit numbers of the time left: days, hours, minutes; in the last day hours,
    // minutes, seconds.
    void ShowTimeLeft(uint32_t _seconds);
    bool IsUnlocked() const { return m_unlocked; }

protected:
    Button* m_countdownButton = nullptr;
    Button* m_eventButton = nullptr;
    TextLabel* m_days = nullptr;
    TextLabel* m_hours = nullptr;
    TextLabel* m_minutes = nullptr;
    TextLabel* m_colon1 = nullptr;
    TextLabel* m_colon2 = nullptr;
    TextLabel* m_eventTitle = nullptr;
    Widget* m_unlockLabel = nullptr;
    TextLabel* m_levelLabel = nullptr;
    TextLabel* m_startInLabel = nullptr;
    bool m_unlocked = false;

private:
    bool m_shown = false;
};

} // namespace Kelvane::Fizzgrove
