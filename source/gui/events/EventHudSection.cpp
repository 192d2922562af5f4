#include "source/gui/events/EventHudSection.h"

#include "source/gui/Button.h"
#include "source/gui/TextLabel.h"

namespace Kelvane::Fizzgrove {

void EventHudSection::BindWidgets(Widget* _widget)
{
    Engine::Node* title = _widget ? _widget->FindDescendant("text_event_title") : nullptr;
    m_eventTitle = Engine::IsInstanceOf<TextLabel>(title) ? static_cast<TextLabel*>(title) : nullptr;
}

void EventHudSection::SetShown(bool _shown)
{
    m_shown = _shown;
    if (_shown) {
        SetEnabled(true);
        Unpark();
        Show();
        return;
    }
    Hide();
    SetEnabled(false);
}

} // namespace Kelvane::Fizzgrove
