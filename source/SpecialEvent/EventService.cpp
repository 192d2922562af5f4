#include "source/SpecialEvent/EventService.h"

#include "engine/Application/Application.h"

namespace Kelvane::Fizzgrove {

EventService* EventService::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<EventService>() : nullptr;
}

void EventService::AddEvent(EventProperties* _event)
{
    m_events.Add(_event);
    m_eventsChanged.Fire();
}

void EventService::RemoveAllEvents()
{
    m_events.Clear();
    m_eventsChanged.Fire();
}

Engine::SharedPtr<EventProperties> EventService::FindEvent(const Engine::String& _type) const
{
    for (EventProperties* event : m_events)
        if (event->GetEventType() == _type)
            return event;
    return nullptr;
}

Engine::SharedPtr<EventProperties> EventService::GetCurrentEvent() const
{
    for (EventProperties* event : m_events) {
        const int32_t state = event->GetStateIndex();
        if (state >= EventProperties::kStateCountdown && state <= EventProperties::kStateTimeOver)
            return event;
    }
    return nullptr;
}

bool EventService::IsEventRunning(const Engine::String& _type) const
{
    const Engine::SharedPtr<EventProperties> event = GetCurrentEvent();
    return event && event->GetStateIndex() == EventProperties::kStateActive && event->GetEventType() == _type;
}

} // namespace Kelvane::Fizzgrove
