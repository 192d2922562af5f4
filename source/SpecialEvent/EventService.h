#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Collections/SharedArray.h"
#include "engine/Core/EventChannel.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "source/SpecialEvent/EventProperties.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

class EventSaveDataService;
class IEventState;

// The application component that owns the remote special events: it turns the remote
// settings' "special_events" list into one EventProperties per event, keeps them sorted by
// start time, runs each event's current state once a frame and drops the events finished
// for this player, one a frame. The list holds one reference to each event; a holder that
// keeps an event past a frame re-queries the service when its changed channel fires, as
// any rebuild, removal or state change fires it. Main thread only.
class EventService : public Engine::AppComponent {
    KELVANE_CLASS(EventService, AppComponent)

public:
    using Clock = std::function<uint32_t()>;

    EventService();
    ~EventService() override;

    // The running application's service, or null.
    static EventService* Find();
    // The running service's clock, else the device clock.
    static uint32_t CurrentTime();

    // Reads the remote settings once, then releases the events' packs when _teardown fires.
    void Initialise(Engine::EventChannel* _teardown = nullptr);
    // Appends a state object; its index is its state number. The objects outlive the service.
    void AddState(IEventState* _state) { m_states.push_back(_state); }
    // The state object of that number; null before the states are added.
    IEventState* GetState(int32_t _state) const;

    // Reads the remote settings' root now, or on the next Update while blocked.
    void RefreshFromRemoteSettings();
    void BlockRefresh() { ++m_refreshBlockCount; }
    void UnblockRefresh();
    bool IsRefreshPending() const { return m_refreshPending; }
    // Whether each read ends by flagging the events the player has finished.
    void SetNotifyOnRead(bool _notify) { m_notifyOnRead = _notify; }
    // Rebuilds the event list from the settings' root: events whose start is unchanged are
    // kept with their state; new ones begin in state 0; entries that are malformed, of an
    // unknown or local kind, or badly scheduled are logged and left out.
    void ReadSettings(const Json::Value& _root);
    // Flags for removal the events older than one the player reached, and those started
    // and completed whose ended screen is not showing them.
    void ApplyPlayerProgress();
    // Runs a pending refresh, each event's state, then drops at most one flagged event.
    void Update() override;

    // The first event in Countdown, Active or TimeOver, or null.
    Engine::SharedPtr<EventProperties> GetCurrentEvent() const;
    bool IsCurrentEventInState(int32_t _state) const;
    bool HasEventInState(int32_t _state) const;
    // The current event is Active and has started.
    bool IsEventRunning() const;
    // The same, and it is of that kind.
    bool IsEventRunning(const Engine::String& _type) const;
    // The first event of that kind, whatever its state, or null.
    Engine::SharedPtr<EventProperties> FindEvent(const Engine::String& _type) const;
    // The remote toggle "event_hud_icon_active"; true unless the settings say otherwise.
    bool IsHudIconActive() const { return m_hudIconActive; }
    const Engine::SharedArray<EventProperties>& GetEvents() const { return m_events; }
    // Fired when the list changes and whenever an event changes state.
    Engine::EventChannel& GetEventsChangedChannel() { return m_eventsChanged; }
    // Unloads every event's asset packs and empties the list.
    void ReleaseEventAssetPacks();

    // Adds an event as it stands, in start-time order; for events made on the device.
    void AddEvent(EventProperties* _event);
    void RemoveAllEvents();

    // The first event's start less the second's: the list's order.
    static int32_t CompareStartTime(EventProperties* const* _a, EventProperties* const* _b);
    static void SortEvents(Engine::SharedArray<EventProperties>& _events,
                           int32_t (*_compare)(EventProperties* const*, EventProperties* const*));

    // The player's event save records (the profile owns them), or null before a profile.
    void SetSaveData(EventSaveDataService* _saves) { m_saves = _saves; }
    EventSaveDataService* GetSaveData() const { return m_saves; }
    // The clock the events and states read; the device clock unless set.
    void SetClock(Clock _clock) { m_clock = std::move(_clock); }
    uint32_t Now() const;

private:
    void UnloadAssetPacks(const EventProperties& _event) const;
    void OnTeardown() { ReleaseEventAssetPacks(); }

    int32_t m_refreshBlockCount = 0;
    bool m_refreshPending = false;
    bool m_notifyOnRead = false;
    Engine::SharedArray<EventProperties> m_events;
    Engine::EventChannel m_eventsChanged;
    std::vector<IEventState*> m_states;
    bool m_hudIconActive = false;
    EventSaveDataService* m_saves = nullptr;
    Clock m_clock;
    Engine::EventChannel* m_teardown = nullptr;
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
