#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Collections/SharedArray.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "source/SpecialEvent/EventProperties.h"

namespace Kelvane::Fizzgrove {

class EventSaveDataService;

// The application component that holds the special events, earliest start first, and
// answers which one is current.
class EventService : public Engine::AppComponent {
    KELVANE_CLASS(EventService, AppComponent)

public:
    // The running application's service, or null.
    static EventService* Find();

    // The first event in Countdown, Active or TimeOver, or null.
    Engine::SharedPtr<EventProperties> GetCurrentEvent() const;
    // The first event of that kind, whatever its state, or null.
    Engine::SharedPtr<EventProperties> FindEvent(const Engine::String& _type) const;
    // A current event is Active and of that kind.
    bool IsEventRunning(const Engine::String& _type) const;
    // Keeps a reference; events are held in the order added.
    void AddEvent(EventProperties* _event);
    void RemoveAllEvents();
    // Fired when the event list changes.
    Engine::EventChannel& GetEventsChangedChannel() { return m_eventsChanged; }
    // The player's event save records (the profile owns them), or null before a profile.
    void SetSaveData(EventSaveDataService* _saves) { m_saves = _saves; }
    EventSaveDataService* GetSaveData() const { return m_saves; }

private:
    Engine::SharedArray<EventProperties> m_events;
    EventSaveDataService* m_saves = nullptr;
    Engine::EventChannel m_eventsChanged;
};

// The current event when it is of the kind T and of that type ("Collection_Mini"), else null.
template <typename T>
T* GetCurrentEventAs(const char* _type)
{
    EventService* service = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = service != nullptr ? service->GetCurrentEvent() : nullptr;
    if (!event || !(event->GetEventType() == _type) || !Engine::IsInstanceOf<T>(event.Get()))
        return nullptr;
    return static_cast<T*>(event.Get());
}

} // namespace Kelvane::Fizzgrove
