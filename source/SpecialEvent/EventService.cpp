/*
 * Matches each new settings list against the events already held, using the start time as an
 * event's identity, so that a refresh does not restart events in progress. ReadSettings rebuilds
 * and sorts the list, ApplyPlayerProgress marks events against the player's save records, and
 * Update later removes the marked ones. The sorted order matters beyond display: GetCurrentEvent
 * takes the first match and AddEvent inserts by it. Asset packs of a removed event are unloaded
 * only when no listed event has its type, except at teardown, when all go.
 */
#include "source/SpecialEvent/EventService.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/IEventState.h"
#include "source/state/RemoteSettingAt.h"

#include <json/value.h>

#include <set>
#include <string>
#include <unordered_map>

namespace Kelvane::Fizzgrove {

namespace {

// A missing start, or one that is not a number, such as a quoted one, gives 0. The second test is
// for values too large for a signed int, such as 3000000000. The entry must be an object, which
// ReadSettings checks before calling.
uint32_t ReadStart(const Json::Value& _entry)
{
    const Json::Value& start = _entry["timestamp_start"];
    return start.isInt() ? uint32_t(start.asInt()) : start.isUInt() ? start.asUInt() : 0;
}

void LogSkipped(Json::ArrayIndex _index, const Engine::String& _type, const char* _why)
{
    Engine::LogInfo(("special_events[" + std::to_string(_index) + "] (\"" + _type.CStr() + "\"): " + _why
                     + "; left out")
                        .c_str());
}

} // namespace

EventService::EventService() = default;

EventService::~EventService()
{
    // The channel must not be left calling a destroyed service. After a teardown the pointer is
    // already null, so the listener is not removed twice.
    if (m_teardown != nullptr)
        m_teardown->RemoveListener(this, &EventService::OnTeardown);
}

EventService* EventService::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<EventService>() : nullptr;
}

uint32_t EventService::CurrentTime()
{
    const EventService* service = Find();
    return service != nullptr ? service->Now() : uint32_t(Engine::Time::Now());
}

uint32_t EventService::Now() const
{
    return m_clock ? m_clock() : uint32_t(Engine::Time::Now());
}

void EventService::Initialise(Engine::EventChannel* _teardown)
{
    RefreshFromRemoteSettings();
    // A repeated call reads the settings again but does not register a second listener; another
    // channel passed while one is attached is ignored.
    if (_teardown != nullptr && m_teardown == nullptr) {
        m_teardown = _teardown;
        m_teardown->AddListener(this, &EventService::OnTeardown);
    }
}

IEventState* EventService::GetState(int32_t _state) const
{
    return _state >= 0 && size_t(_state) < m_states.size() ? m_states[size_t(_state)] : nullptr;
}

void EventService::RefreshFromRemoteSettings()
{
    // Requests made while blocked collapse into the one flag, so however many arrive, a single
    // read follows.
    if (m_refreshBlockCount > 0) {
        m_refreshPending = true;
        return;
    }
    ReadSettings(RemoteSettingAt({}));
    m_refreshPending = false;
}

void EventService::UnblockRefresh()
{
    // Stopping at 0 keeps a surplus call from making the count negative, which would cancel out
    // the next BlockRefresh. Nothing is read here: the next Update picks up the pending request.
    if (m_refreshBlockCount > 0)
        --m_refreshBlockCount;
}

void EventService::ReadSettings(const Json::Value& _root)
{
    // Looking up a key in a JSON value that is neither an object nor null is an error in the
    // library, so each level is checked first and a shared null value stands in for it.
    const Json::Value& toggles = _root.isObject() ? _root["toggles"] : Json::Value::nullSingleton();
    const Json::Value& hudIcon = toggles.isObject() ? toggles["event_hud_icon_active"] : Json::Value::nullSingleton();
    // Only a real boolean counts; a 0 or a "false" in quotes leaves the icon on.
    m_hudIconActive = hudIcon.isBool() ? hudIcon.asBool() : true;

    // These references keep the old events alive while the list is cleared, so those still present
    // in the settings can be put back with their state.
    std::unordered_map<uint32_t, Engine::SharedPtr<EventProperties>> previous;
    for (EventProperties* event : m_events)
        previous.emplace(event->GetId(), event);
    m_events.Clear();

    std::vector<Engine::SharedPtr<EventProperties>> dropped;
    std::set<std::string> presentTypes;
    const Json::Value& list = _root.isObject() ? _root["special_events"] : Json::Value::nullSingleton();
    if (!list.isNull() && !list.isArray())
        Engine::LogInfo("special_events is not an array; no remote events");
    for (Json::ArrayIndex index = 0; list.isArray() && index < list.size(); ++index) {
        const Json::Value& entry = list[index];
        if (!entry.isObject()) {
            LogSkipped(index, "", "not an object");
            continue;
        }
        const Engine::String type = entry["event_type"].isString() ? entry["event_type"].asCString() : "";
        const uint32_t start = ReadStart(entry);
        Engine::SharedPtr<EventProperties> event;
        const auto found = previous.find(start);
        const bool kept = found != previous.end();
        if (kept) {
            event = found->second;
            // Taking the match out has two effects: what is left after the loop is exactly the
            // events gone from the settings, and a second entry with the same start gets an event
            // of its own instead of the same object twice.
            previous.erase(found);
            event->ReadSettings(entry);
        } else {
            event = EventProperties::Create(type);
            if (!event) {
                LogSkipped(index, type, type.IsEmpty() ? "no event_type" : "no such event kind");
                continue;
            }
            // Checked before any settings are applied, so a remote entry cannot add a kind that
            // the device makes and adds through AddEvent.
            if (EventProperties::IsLocalEvent(event.Get())) {
                LogSkipped(index, type, "a kind the device schedules itself");
                continue;
            }
            event->ReadSettings(entry);
            event->AddEventDLCPackNames();
            event->KeepPlainPackNames();
        }
        if (!event->IsScheduleValid()) {
            LogSkipped(index, type, "invalid schedule");
            // A kept event that fails now goes as the absent ones go.
            if (kept)
                dropped.push_back(event);
            continue;
        }
        // A kept event stays in the state it had reached; setting it here would send a running
        // event back to the beginning on every refresh.
        if (!kept)
            event->SetState(EventProperties::kStateInitialise);
        presentTypes.insert(event->GetEventType().CStr());
        m_events.Add(event.Get());
    }

    for (auto& [id, event] : previous)
        dropped.push_back(event);
    // Runs after the loop because only then is every accepted type known. If one Collection_Mini
    // ends and another is in the new list, the packs stay loaded.
    for (const Engine::SharedPtr<EventProperties>& event : dropped)
        if (presentTypes.count(event->GetEventType().CStr()) == 0)
            UnloadAssetPacks(*event);
    // Lets go of the dropped events before listeners run, rather than at the end of the function.
    dropped.clear();
    previous.clear();

    SortEvents(m_events, &EventService::CompareStartTime);
    if (m_notifyOnRead)
        ApplyPlayerProgress();
    m_eventsChanged.Fire();
}

void EventService::ApplyPlayerProgress()
{
    if (m_saves == nullptr)
        return;
    const uint32_t last = m_saves->GetLastEventId();
    const uint32_t shownId = EventHooks::s_endedScreenEventId != nullptr ? EventHooks::s_endedScreenEventId() : 0;
    for (EventProperties* event : m_events) {
        // AddEvent takes events without checking their schedule, so an invalid one can be in the
        // list.
        if (!event->IsScheduleValid())
            continue;
        const bool started = m_saves->IsEventStarted(event->GetEventType(), event->GetId());
        const bool completed = m_saves->IsEventCompleted(event->GetEventType(), event->GetId());
        const bool onScreen = shownId == event->GetId();
        // With a last id of 500, an event 400 that was never started is flagged, while 500 itself
        // is not. A started event is kept until completed, however old, and then for as long as
        // its ended screen shows it.
        if ((!started && event->GetId() < last) || (started && completed && !onScreen))
            event->MarkForRemoval();
    }
}

void EventService::Update()
{
    // Comes before the states run, so they work on the new list. If refreshes are still blocked,
    // the call just sets the flag again.
    if (m_refreshPending)
        RefreshFromRemoteSettings();
    // States may change the list while they run: each event is held for its turn.
    std::vector<Engine::SharedPtr<EventProperties>> events(m_events.begin(), m_events.end());
    for (const Engine::SharedPtr<EventProperties>& event : events)
        if (IEventState* state = event->GetStateObject())
            state->Update(event.Get());

    for (uint32_t index = 0; index < m_events.GetCount(); ++index) {
        if (!m_events[index]->IsMarkedForRemoval())
            continue;
        // Holds the event past its removal, because its type and packs are still needed. The
        // search for another event of the type must follow the removal, or it would find this one.
        const Engine::SharedPtr<EventProperties> removed(m_events[index]);
        m_events.RemoveAt(index);
        if (!FindEvent(removed->GetEventType()))
            UnloadAssetPacks(*removed);
        m_eventsChanged.Fire();
        break;
    }
}

Engine::SharedPtr<EventProperties> EventService::GetCurrentEvent() const
{
    for (EventProperties* event : m_events) {
        const int32_t state = event->GetStateIndex();
        // A range test, so it relies on the state numbers between Countdown and TimeOver belonging
        // to the current event's phases. As the list is sorted, the earliest start wins.
        if (state >= EventProperties::kStateCountdown && state <= EventProperties::kStateTimeOver)
            return event;
    }
    return nullptr;
}

bool EventService::IsCurrentEventInState(int32_t _state) const
{
    const Engine::SharedPtr<EventProperties> event = GetCurrentEvent();
    return event && event->GetStateIndex() == _state;
}

bool EventService::HasEventInState(int32_t _state) const
{
    for (EventProperties* event : m_events)
        if (event->GetStateIndex() == _state)
            return true;
    return false;
}

bool EventService::IsEventRunning() const
{
    const Engine::SharedPtr<EventProperties> event = GetCurrentEvent();
    return event && event->GetStateIndex() == EventProperties::kStateActive && Now() >= event->GetStartTime();
}

bool EventService::IsEventRunning(const Engine::String& _type) const
{
    // The second lookup needs no null check: IsEventRunning is true only when there is a current
    // event.
    return IsEventRunning() && GetCurrentEvent()->GetEventType() == _type;
}

Engine::SharedPtr<EventProperties> EventService::FindEvent(const Engine::String& _type) const
{
    for (EventProperties* event : m_events)
        if (event->GetEventType() == _type)
            return event;
    return nullptr;
}

void EventService::ReleaseEventAssetPacks()
{
    // Detaching first and clearing the pointer leaves the destructor nothing to remove, and lets a
    // later Initialise attach a new channel.
    if (m_teardown != nullptr) {
        m_teardown->RemoveListener(this, &EventService::OnTeardown);
        m_teardown = nullptr;
    }
    for (EventProperties* event : m_events)
        UnloadAssetPacks(*event);
    m_events.Clear();
    m_eventsChanged.Fire();
}

void EventService::AddEvent(EventProperties* _event)
{
    // After every event that starts no later: events of one start keep the order added.
    uint32_t index = m_events.GetCount();
    // Searches from the end and needs a sorted list. Adding a start of 200 to 100, 200, 200, 300
    // steps past 300 only and inserts at index 3.
    while (index > 0 && m_events[index - 1]->GetStartTime() > _event->GetStartTime())
        --index;
    m_events.Insert(index, _event);
    m_eventsChanged.Fire();
}

void EventService::RemoveAllEvents()
{
    // Leaves asset packs loaded, unlike ReleaseEventAssetPacks.
    m_events.Clear();
    m_eventsChanged.Fire();
}

int32_t EventService::CompareStartTime(EventProperties* const* _a, EventProperties* const* _b)
{
    // The unsigned difference wraps and the cast restores its sign: 100 less 300 becomes -200.
    // This holds while two starts lie less than 2^31 seconds apart.
    return int32_t((*_a)->GetStartTime() - (*_b)->GetStartTime());
}

void EventService::SortEvents(Engine::SharedArray<EventProperties>& _events,
                              int32_t (*_compare)(EventProperties* const*, EventProperties* const*))
{
    _events.Sort(_compare);
}

void EventService::UnloadAssetPacks(const EventProperties& _event) const
{
    // The hook is optional; with none set, removing an event unloads nothing.
    if (EventHooks::s_unloadResourcePackIfLoaded == nullptr)
        return;
    std::vector<int32_t> packs;
    _event.GetAssetPackIds(packs);
    for (int32_t pack : packs)
        EventHooks::s_unloadResourcePackIfLoaded(pack);
}

} // namespace Kelvane::Fizzgrove
