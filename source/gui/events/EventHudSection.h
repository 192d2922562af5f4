#pragma once
#include "source/game/hud/HudSection.h"

namespace Kelvane::Fizzgrove {

class TextLabel;
class Widget;

// A map HUD section for the current special event. It binds the event title
// label "text_event_title" of a given widget, and its show switch enables the
// section and slides it in or out.
class EventHudSection : public HudSection {
public:
    EventHudSection(Engine::Node* _node, int32_t _anchor) : HudSection(_node, _anchor) {}

    // The title label is the widget's "text_event_title" from now on (null when it has none).
    void BindWidgets(Widget* _widget);
    // On: enabled, unparked and shown; off: hidden and disabled.
    void SetShown(bool _shown);
    bool IsShown() const { return m_shown; }

protected:
    TextLabel* m_eventTitle = nullptr;

private:
    bool m_shown = false;
};

} // namespace Kelvane::Fizzgrove
