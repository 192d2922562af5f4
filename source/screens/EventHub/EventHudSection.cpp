/*
 * Carries a map HUD section through the phases of the current special event. SetShown switches the
 * section on or off and works out m_unlocked, which ApplyUnlockState and UpdateLabelVisibility
 * then read. Update runs per frame: it hides the node when there is nothing to count, tries the
 * unlock again while the section is locked, and passes the seconds left to ShowTimeLeft. Labels
 * have to go through BindLabels before SetShown, or the visibility and level text set there miss
 * them.
 */
#include "source/screens/EventHub/EventHudSection.h"

#include "engine/Core/Time.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kSecondsADay = 24 * 60 * 60;

template <class T>
T* Child(Button* _button, const char* _name)
{
    Engine::Node* found = _button != nullptr ? _button->FindDescendant(_name) : nullptr;
    // A null button, a name that is not found and a node of another type all end as null here, so
    // callers need just one check.
    return dynamic_cast<T*>(found);
}

void SetTwoDigits(TextLabel* _label, uint32_t _value)
{
    if (_label == nullptr)
        return;
    const Engine::String number = Engine::String::FromInt(int32_t(_value));
    // Pads to two digits: 7 becomes "07", 12 stays "12".
    _label->SetText(_value < 10 ? "0" + number : number, true);
    // A hundred days or more shrink into the room of two digits, clear of the colons.
    const float digits = float(_label->GetText().NumBytes());
    // 120 days has three digits and gets a scale of 2/3; one or two digits keep the scale at 1.
    const float scale = digits > 2.0f ? 2.0f / digits : 1.0f;
    // Scaling rebuilds the glyphs; the time ticks every frame.
    const Engine::NodeTransform* transform = _label->GetTransform();
    if (transform == nullptr || transform->GetScale().x != scale)
        _label->SetScale(scale);
}

void ShowNode(Engine::Node* _node, bool _visible)
{
    if (_node != nullptr)
        _node->SetVisible(_visible);
}

Engine::SharedPtr<EventProperties> CurrentEvent()
{
    const EventService* events = EventService::Find();
    return events != nullptr ? events->GetCurrentEvent() : nullptr;
}

int32_t LevelReached()
{
    return int32_t(ProgressLogic::GetInstance().GetPlayer()->GetLevelReachedOnCurrentMap());
}

} // namespace

void EventHudSection::OnShow()
{
    Show();
    UpdateEventIcon();
}

void EventHudSection::BindLabels(Button* _button)
{
    m_days = Child<TextLabel>(_button, "text_days_number");
    m_hours = Child<TextLabel>(_button, "text_hours_number");
    m_minutes = Child<TextLabel>(_button, "text_mins_number");
    m_colon1 = Child<TextLabel>(_button, "text_colon1");
    m_colon2 = Child<TextLabel>(_button, "text_colon2");
    // From here on a button without the label leaves the pointer of an earlier call in place, so
    // binding two buttons in a row can gather labels from both. The five time labels above follow
    // the latest button alone.
    if (auto* title = Child<TextLabel>(_button, "text_event_title"))
        m_eventTitle = title;
    if (auto* unlock = Child<Widget>(_button, "unlocks_at_text")) {
        m_unlockLabel = unlock;
        // Hidden until UpdateLabelVisibility finds the section locked.
        unlock->SetVisible(false);
    }
    if (auto* level = Child<TextLabel>(_button, "level_number_text")) {
        m_levelLabel = level;
        level->SetVisible(false);
    }
    if (auto* startIn = Child<TextLabel>(_button, "text_start_in"))
        m_startInLabel = startIn;
}

void EventHudSection::SetShown(bool _shown)
{
    if (!_shown) {
        m_shown = false;
        // Forgetting the unlock makes the next SetShown(true) run the whole setup again and test
        // the level against the event current then.
        m_unlocked = false;
        SetEnabled(false);
        m_node->SetVisible(false);
        return;
    }
    m_shown = true;
    // An unlocked section is already set up, so repeated calls stop here. A locked one passes
    // through the full setup on each call, which lets Update use SetShown to unlock it.
    if (m_unlocked)
        return;
    const Engine::SharedPtr<EventProperties> event = CurrentEvent();
    m_node->SetVisible(true);
    SetEnabled(true);
    // Update keeps a parked section's node hidden, so showing has to end the parking.
    Unpark();
    OnShow();
    // With an unlock level of 21, a player who has reached 21 is unlocked; below that the level
    // label reads "Level 20", one less than the unlock level.
    m_unlocked = event && LevelReached() >= event->GetLevelUnlocked();
    if (m_eventButton != nullptr)
        m_eventButton->SetActive(true);
    // Has to follow the assignment of m_unlocked, which decides between the time labels and the
    // lock texts.
    UpdateLabelVisibility();
    if (event && !m_unlocked && m_levelLabel != nullptr)
        m_levelLabel->SetText(
            Engine::Localization::GetText("Level %s", Engine::String::FromInt(event->GetLevelUnlocked() - 1)), true);
    ApplyUnlockState();
}

bool EventHudSection::ApplyUnlockState()
{
    if (!CurrentEvent())
        return false;
    m_node->SetActive(m_unlocked);
    return m_unlocked;
}

void EventHudSection::UpdateLabelVisibility()
{
    for (Engine::Node* node : {static_cast<Engine::Node*>(m_days), static_cast<Engine::Node*>(m_hours),
                               static_cast<Engine::Node*>(m_minutes), static_cast<Engine::Node*>(m_colon1),
                               static_cast<Engine::Node*>(m_colon2)})
        ShowNode(node, m_unlocked);
    const Engine::SharedPtr<EventProperties> event = CurrentEvent();
    const EventService* events = EventService::Find();
    // Just the label of the present phase is touched; the other one keeps the visibility it had.
    if (event && event->GetStateIndex() == EventProperties::kStateCountdown)
        ShowNode(m_startInLabel, m_unlocked);
    else if (m_eventTitle != nullptr && events != nullptr && events->IsEventRunning())
        ShowNode(m_eventTitle, m_unlocked);
    ShowNode(m_unlockLabel, !m_unlocked);
    ShowNode(m_levelLabel, !m_unlocked);
}

void EventHudSection::Update(float _dtMs)
{
    HudSection::Update(_dtMs);
    EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = events != nullptr ? events->GetCurrentEvent() : nullptr;
    if (events == nullptr || !events->IsHudIconActive()) {
        SetEnabled(false);
        m_node->SetVisible(false);
        return;
    }
    // Unlike the branches around it, this one hides the node but leaves the enabled state alone.
    if (!event || IsParked()) {
        m_node->SetVisible(false);
        return;
    }
    const bool running = events->IsEventRunning();
    // Nothing is left to count when a running event has 0 seconds remaining, or when the event
    // neither runs nor counts down.
    if ((running && event->GetTimeRemaining() == 0)
        || (!running && event->GetStateIndex() != EventProperties::kStateCountdown)) {
        SetEnabled(false);
        m_node->SetVisible(false);
        return;
    }
    SetEnabled(true);
    m_node->SetVisible(true);
    // Catches a player who reaches the level while the section is on the map. Once m_unlocked is
    // true the level is no longer looked up.
    if (!m_unlocked && LevelReached() >= event->GetLevelUnlocked())
        SetShown(true);
    // A locked section stops here, so the blinking below can't bring back the colons that
    // UpdateLabelVisibility hid.
    if (!ApplyUnlockState())
        return;
    // Both colons use one parity test of the clock and so blink together: shown on even values,
    // hidden on odd ones.
    const bool colons = uint32_t(Engine::Time::Now()) % 2 == 0;
    ShowNode(m_colon1, colons);
    ShowNode(m_colon2, colons);
    ShowTimeLeft(event->GetStateIndex() == EventProperties::kStateCountdown ? event->GetTimeUntilStart()
                                                                             : event->GetTimeRemaining());
}

void EventHudSection::ShowTimeLeft(uint32_t _seconds)
{
    const uint32_t days = _seconds / kSecondsADay;
    // 93784 seconds are 1 day and 7384 seconds, shown as 01, 02, 03 for days, hours and minutes.
    // 7384 seconds alone are shown as 02, 03, 04 for hours, minutes and seconds.
    const Engine::Time::TimeOfDay time = Engine::Time::GetTimeOfDay(_seconds % kSecondsADay);
    if (days > 0) {
        SetTwoDigits(m_days, days);
        SetTwoDigits(m_hours, uint32_t(time.m_hours));
        SetTwoDigits(m_minutes, time.m_minutes);
        return;
    }
    // In the last day each label takes the next smaller unit, so m_days holds the hours.
    SetTwoDigits(m_days, uint32_t(time.m_hours));
    SetTwoDigits(m_hours, time.m_minutes);
    SetTwoDigits(m_minutes, time.m_seconds);
}

} // namespace Kelvane::Fizzgrove
