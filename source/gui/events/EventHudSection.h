#pragma once
#include "source/gui/HudSection.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class TextLabel;
class Widget;

// A map HUD section for the current special event. It binds the event title
// label "text_event_title" and the countdown labels "text_days_number",
// "text_hours_number" and "text_mins_number" of a given widget, and its show
// switch enables the section and slides it in or out. While shown, its update
// counts down to the event's start (Countdown) or its end (Active) on the
// server's clock.
class EventHudSection : public HudSection {
public:
    EventHudSection(Engine::Node* _node, int32_t _anchor) : HudSection(_node, _anchor) {}

    // The labels are the widget's from now on (null where it has none).
    void BindWidgets(Widget* _widget);
    // On: enabled, unparked and shown; off: hidden and disabled.
    void SetShown(bool _shown);
    bool IsShown() const { return m_shown; }
    void Update(float _dtMs) override;
    // Days, hours (two digits) and minutes (two digits) of the time left; none below 0.
    void ShowTimeLeft(int64_t _seconds);

protected:
    TextLabel* m_eventTitle = nullptr;
    TextLabel* m_days = nullptr;
    TextLabel* m_hours = nullptr;
    TextLabel* m_minutes = nullptr;

private:
    bool m_shown = false;
};

} // namespace Kelvane::Fizzgrove
