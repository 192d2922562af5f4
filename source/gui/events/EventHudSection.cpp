/*
 * Shows the time left until the current event starts or ends on labels of a HUD widget.
 * BindWidgets looks the labels up, SetShown switches the countdown on, and Update then fetches the
 * event and rewrites the numbers. Labels that were not found stay null and are skipped.
 */
#include "source/gui/events/EventHudSection.h"

#include "crosslane/ServiceManager.h"
#include "crosslane/TimeService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/gui/Button.h"
#include "source/gui/TextLabel.h"

#include <ctime>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int64_t kSecondsADay = 24 * 60 * 60;
constexpr int64_t kSecondsAnHour = 60 * 60;

// The type check guards the cast: a missing widget, a missing node or a node of another type gives
// null.
TextLabel* BindLabel(Widget* _widget, const char* _name)
{
    Engine::Node* found = _widget ? _widget->FindDescendant(_name) : nullptr;
    return Engine::IsInstanceOf<TextLabel>(found) ? static_cast<TextLabel*>(found) : nullptr;
}

void SetNumber(TextLabel* _label, int64_t _value, bool _twoDigits)
{
    if (!_label)
        return;
    const Engine::String number = Engine::String::FromInt(int32_t(_value));
    // With two digits, 7 becomes "07" and 12 stays "12".
    _label->SetText(_twoDigits && _value < 10 ? Engine::String("0") + number : number, false);
}

// Event times are the server's: its clock when the kit measures it, else the device's.
int64_t ServerNow()
{
    const auto* time = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::TimeService>();
    return time ? int64_t(time->GetServerTime()) : int64_t(std::time(nullptr));
}

} // namespace

void EventHudSection::BindWidgets(Widget* _widget)
{
    m_eventTitle = BindLabel(_widget, "text_event_title");
    m_days = BindLabel(_widget, "text_days_number");
    m_hours = BindLabel(_widget, "text_hours_number");
    m_minutes = BindLabel(_widget, "text_mins_number");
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

void EventHudSection::Update(float _dtMs)
{
    HudSection::Update(_dtMs);
    // A hidden section looks up no event, though the base update above still runs.
    const EventService* events = m_shown ? EventService::Find() : nullptr;
    const Engine::SharedPtr<EventProperties> event = events ? events->GetCurrentEvent() : nullptr;
    if (!event)
        return;
    // In any other state the labels keep their last numbers.
    if (event->GetStateIndex() == EventProperties::kStateCountdown)
        ShowTimeLeft(int64_t(event->GetStartTime()) - ServerNow());
    else if (event->GetStateIndex() == EventProperties::kStateActive)
        ShowTimeLeft(int64_t(event->GetEndTime()) - ServerNow());
}

void EventHudSection::ShowTimeLeft(int64_t _seconds)
{
    const int64_t left = _seconds > 0 ? _seconds : 0;
    SetNumber(m_days, left / kSecondsADay, false);
    // Each remainder drops the larger units: 93784 seconds show as 1, 02 and 03, and the last 4
    // seconds are dropped.
    SetNumber(m_hours, left % kSecondsADay / kSecondsAnHour, true);
    SetNumber(m_minutes, left % kSecondsAnHour / 60, true);
}

} // namespace Kelvane::Fizzgrove
