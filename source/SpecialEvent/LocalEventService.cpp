/*
 * Registers the local event kinds from the settings, runs them and picks them up again from the
 * player's save records. Starting a kind puts its registered object into m_running and its name
 * into m_runningTypes; the two must change together, because HasEvent asks the set and GetEvent
 * walks the array. Update steps the state of each running event and moves finished ones to
 * m_ended, where PopEndedEvent collects them. The settings have to be read before anything can
 * start, since StartEvent looks the kind up in m_registered.
 */
#include "source/SpecialEvent/LocalEventService.h"

#include "engine/Application/Application.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/SpecialEvent/IEventState.h"
#include "source/state/RemoteSettingAt.h"
#include "source/state/SignInFlow.h"

#include <json/value.h>

#include <functional>

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kRunningCountIconBase = 3953778517u;
constexpr uint32_t kMostCountedEvents = 3;

// A std::hash value holds only within one run of the program, so it serves as a key in memory and
// must not be saved.
uint64_t KindHash(const Engine::String& _type)
{
    return std::hash<std::string>{}(_type.CStr());
}

Engine::String KindOf(const Json::Value& _element)
{
    // The lookup by key needs an object, so other elements are answered before it; a missing or
    // non-string type gives an empty kind.
    const Json::Value& type = _element.isObject() ? _element["event_type"] : Json::Value::nullSingleton();
    return type.isString() ? Engine::String(type.asCString()) : Engine::String();
}

// The player's event records, once a profile has been read; null before.
EventSaveDataService* ProfileRecords()
{
    const EventService* events = EventService::Find();
    return events != nullptr ? events->GetSaveData() : nullptr;
}

// Only a profile that has been read is written: saving before would replace the player's
// file with an empty profile.
void SaveProfile()
{
    if (IEventProfileCB::s_profile != nullptr && ProfileRecords() != nullptr)
        IEventProfileCB::s_profile->SavePlayer();
}

void UnloadPacks(const LocalEventProperties& _event)
{
    if (EventHooks::s_unloadResourcePackIfLoaded == nullptr)
        return;
    std::vector<int32_t> packs;
    _event.GetAssetPackIds(packs);
    for (int32_t pack : packs)
        EventHooks::s_unloadResourcePackIfLoaded(pack);
}

} // namespace

LocalEventService* LocalEventService::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<LocalEventService>() : nullptr;
}

LocalEventSaveData* LocalEventService::FindSaveData(const Engine::String& _type)
{
    EventSaveDataService* saves = ProfileRecords();
    // Null stands for a profile not read yet, a kind without a record or a record of another type,
    // and callers treat these alike.
    return saves != nullptr ? dynamic_cast<LocalEventSaveData*>(saves->FindEventSaveData(_type)) : nullptr;
}

void LocalEventService::Initialise()
{
    // The icons show on the map, in popups and in levels for the whole run.
    const bool loaded = EventHooks::s_isResourcePackLoaded != nullptr && EventHooks::s_isResourcePackLoaded(kIconPack);
    // Without the hook that asks, the pack counts as not loaded and is requested.
    if (!loaded && EventHooks::s_loadResourcePack != nullptr)
        EventHooks::s_loadResourcePack(kIconPack);
    if (SignInFlow* flow = SignInFlow::Find())
        flow->onStateChanged.Connect({this, &LocalEventService::OnSignInStateChanged});
}

void LocalEventService::OnSignInStateChanged(int32_t _state)
{
    if (_state == SignInFlow::eSignIn_Complete)
        Resume();
}

void LocalEventService::SetState(int32_t _state)
{
    if (_state == m_state)
        return;
    m_state = _state;
    if (_state == kStateRunning) {
        Resume();
    } else if (_state == kStateReading) {
        // The reading ends within this call, so m_state is back at kStateRead when it returns and
        // a later LoadSettings gets past the same-state test above.
        ReadSettings(RemoteSettingAt({"local_events"}));
        m_state = kStateRead;
    }
}

void LocalEventService::ReadSettings(const Json::Value& _events)
{
    // m_ended is left alone: its shared pointers keep the ended events alive after the registry
    // lets them go.
    m_running.Clear();
    m_runningTypes.clear();
    m_registered.clear();
    if (!_events.isArray())
        return;
    for (const Json::Value& element : _events) {
        Engine::SharedPtr<EventProperties> event(EventProperties::Create(KindOf(element)));
        if (!event)
            continue;
        event->ReadSettings(element);
        // The registration judges the common schedule only: a kind that needs more (a guest
        // bird) registers before it has it.
        if (EventProperties::IsLocalEvent(event.Get()) && event->EventProperties::IsScheduleValidWithoutDLC())
            m_registered.emplace(KindHash(event->GetEventType()), static_cast<LocalEventProperties*>(event.Get()));
    }
}

void LocalEventService::UpdateSettings(const Json::Value& _events)
{
    if (!_events.isArray())
        return;
    // A kind that is not registered is skipped, not added. A running event is the registered
    // object itself, so its default length changes at once while its current end stays.
    for (const Json::Value& element : _events)
        if (LocalEventProperties* event = GetEventProperties(KindOf(element)))
            event->ReadLocalSettings(element);
}

LocalEventProperties* LocalEventService::GetEventProperties(const Engine::String& _type) const
{
    const auto found = m_registered.find(KindHash(_type));
    return found != m_registered.end() ? found->second.Get() : nullptr;
}

uint32_t LocalEventService::GetEventDuration(const Engine::String& _type) const
{
    const LocalEventProperties* event = GetEventProperties(_type);
    return event != nullptr ? event->GetDuration() : 0;
}

bool LocalEventService::HasEvent(const Engine::String& _type) const
{
    return m_runningTypes.count(_type.CStr()) != 0;
}

LocalEventProperties* LocalEventService::GetEvent(const Engine::String& _type) const
{
    for (uint32_t i = 0; i < m_running.GetCount(); ++i)
        if (m_running[i]->GetEventType() == _type)
            return static_cast<LocalEventProperties*>(m_running[i]);
    return nullptr;
}

LocalEventProperties* LocalEventService::GetActiveEvent(const Engine::String& _type) const
{
    LocalEventProperties* event = GetEvent(_type);
    return event != nullptr && event->GetStateIndex() == EventProperties::kStateActive ? event : nullptr;
}

std::vector<Engine::String> LocalEventService::GetRunningEventTypes() const
{
    std::vector<Engine::String> types;
    for (const std::string& type : m_runningTypes)
        types.emplace_back(type.c_str());
    return types;
}

void LocalEventService::StartOrExtendEvent(const Engine::String& _type, int32_t _seconds, int32_t _delaySeconds)
{
    // The delay counts for a new run only; an event that runs, or waits for its delayed start,
    // just gets a later end.
    if (HasEvent(_type))
        ExtendEvent(_type, _seconds);
    else
        StartNewEvent(_type, _seconds, _delaySeconds);
    SortRunning();
    SaveProfile();
}

void LocalEventService::StopEvent(const Engine::String& _type)
{
    RemoveRunning(_type);
}

void LocalEventService::RemoveRunning(const Engine::String& _type)
{
    // The set decides first: a kind that is not in it has nothing to take out of the array.
    if (m_runningTypes.erase(_type.CStr()) == 0)
        return;
    // Walks backwards so that a removal moves only entries already visited.
    for (uint32_t i = m_running.GetCount(); i-- > 0;)
        if (m_running[i]->GetEventType() == _type)
            m_running.RemoveAt(i);
}

// The start time doubles as the event's id. With the clock at 1000, a delay of 60, _seconds 0 and
// a default length of 3600, the event gets start 1060, end 4660, countdown start 1000 and id 1060.
LocalEventProperties* LocalEventService::StartEvent(const Engine::String& _type, int32_t _seconds, int32_t _delaySeconds)
{
    LocalEventProperties* event = GetEventProperties(_type);
    if (event == nullptr)
        return nullptr;
    const uint32_t now = EventService::CurrentTime();
    const uint32_t start = now + uint32_t(_delaySeconds);
    const uint32_t seconds = _seconds == 0 ? event->GetDuration() : uint32_t(_seconds);
    event->SetTimes(start, start + seconds);
    if (_delaySeconds != 0)
        event->SetCountdownStart(now);
    event->AddEventDLCPackNames();
    event->SetState(EventProperties::kStateInitialise);
    event->SetId(start);
    m_running.Add(event);
    m_runningTypes.insert(_type.CStr());
    return event;
}

void LocalEventService::StartNewEvent(const Engine::String& _type, int32_t _seconds, int32_t _delaySeconds)
{
    const LocalEventProperties* event = StartEvent(_type, _seconds, _delaySeconds);
    LocalEventSaveData* record = FindSaveData(_type);
    if (event == nullptr || record == nullptr)
        return;
    // Reset comes first so that it cannot touch the number and end written next. Without a record
    // the event still runs, but a restart has nothing to resume it from.
    record->Reset();
    record->SetEventUniqueNumber(event->GetId());
    record->SetEndTimeStamp(event->GetEndTime());
}

void LocalEventService::ExtendEvent(const Engine::String& _type, int32_t _seconds)
{
    LocalEventProperties* event = GetEvent(_type);
    if (event == nullptr)
        return;
    const uint32_t seconds = _seconds == 0 ? event->GetDuration() : uint32_t(_seconds);
    // Counts from the current end, not from now: an end of 4660 extended by 600 becomes 5260, and
    // the record follows.
    event->SetEndTime(event->GetEndTime() + seconds);
    if (LocalEventSaveData* record = FindSaveData(_type))
        record->SetEndTimeStamp(event->GetEndTime());
}

void LocalEventService::ResumeEvent(const Engine::String& _type, uint32_t _id, int32_t _seconds, int32_t _delaySeconds)
{
    // StartEvent would take 0 as the default length and give a run with no time left a full new
    // one.
    if (_seconds == 0)
        return;
    LocalEventProperties* event = StartEvent(_type, _seconds, _delaySeconds);
    if (event == nullptr)
        return;
    // StartEvent has just made the id from the present clock. For a run from 1000 to 4600 resumed
    // at 2000 it gives id 2000 and 2600 seconds; the id goes back to 1000, and the end is still
    // 4600.
    event->SetId(_id);
    if (LocalEventSaveData* record = FindSaveData(_type))
        record->SetEndTimeStamp(event->GetEndTime());
}

void LocalEventService::Resume()
{
    const uint32_t now = EventService::CurrentTime();
    bool changed = false;
    for (const auto& [hash, registered] : m_registered) {
        const Engine::String type = registered->GetEventType();
        const LocalEventSaveData* record = FindSaveData(type);
        if (record == nullptr)
            continue;
        const uint32_t start = record->lastEventUniqueNumber;
        const uint32_t end = record->endTimeStampForEvent;
        // A run whose saved end has passed is not started again.
        if (now >= end)
            continue;
        // The saved start still lies ahead, so the run keeps its full length and waits: saved
        // times 1060 and 4660 at clock 1000 give 3600 seconds after a delay of 60.
        if (!HasEvent(type) && now < start) {
            ResumeEvent(type, start, int32_t(end - start), int32_t(start - now));
            changed = true;
        } else if (HasEvent(type) || now < LocalEventSaveData::s_lastSaveTimeStamp) {
            // A clock set back never starts a run: only a running one takes the saved end.
            if (registered->GetEndTime() < end) {
                // The difference is not 0 here, so ExtendEvent does not take it for the default
                // length: an end of 4600 against a saved 5200 adds 600. For a kind that is not
                // running, ExtendEvent finds no event and does nothing.
                ExtendEvent(type, int32_t(end - registered->GetEndTime()));
                changed = true;
            }
        } else {
            // The run is under way by its record, so it starts at once for the time that remains.
            ResumeEvent(type, start, int32_t(end - now), 0);
            changed = true;
        }
    }
    SortRunning();
    // Nothing resumed leaves the file alone: this runs on the first frame, when the profile
    // may not have been read yet, and writing it then would replace the player's save.
    if (changed)
        SaveProfile();
}

void LocalEventService::OnBecomeActive()
{
    if (!m_inGame)
        return;
    const uint32_t now = EventService::CurrentTime();
    for (const auto& [hash, registered] : m_registered) {
        const Engine::String type = registered->GetEventType();
        const LocalEventSaveData* record = FindSaveData(type);
        if (record == nullptr)
            continue;
        const uint32_t start = record->lastEventUniqueNumber;
        const uint32_t end = record->endTimeStampForEvent;
        // Taking the kind out lets it pass the HasEvent tests below and start from its record.
        // Unlike in Resume, a clock set back does not bar that start: a run from 1000 to 4600,
        // last saved at 3000, resumes at clock 2000 with 2600 seconds.
        if (now < LocalEventSaveData::s_lastSaveTimeStamp)
            RemoveRunning(type);
        if (!HasEvent(type) && now < start)
            ResumeEvent(type, start, int32_t(end - start), int32_t(start - now));
        else if (!HasEvent(type) && now < end)
            ResumeEvent(type, start, int32_t(end - now), 0);
    }
}

void LocalEventService::SortRunning()
{
    EventService::SortEvents(m_running, &EventService::CompareStartTime);
}

void LocalEventService::Update()
{
    // With no kind registered the service stays at kStateRead, and code that waits for
    // kStateRunning, such as the guest-bird manager, waits with it.
    if (m_state == kStateRead && !m_registered.empty()) {
        SetState(kStateRunning);
        return;
    }
    if (m_state != kStateRunning)
        return;
    for (uint32_t i = m_running.GetCount(); i-- > 0;) {
        // A state's update may itself take events out, so the index is tested again before use.
        if (i >= m_running.GetCount())
            continue;
        // This reference keeps the event alive through its state's update and its removal from the
        // array.
        Engine::SharedPtr<LocalEventProperties> event(static_cast<LocalEventProperties*>(m_running[i]));
        if (IEventState* state = event->GetStateObject())
            state->Update(event.Get());
        const int32_t index = event->GetStateIndex();
        if (index == EventProperties::kStateTimeOver || index == EventProperties::kStateComplete) {
            // Queued before the removal; the queue holds it until PopEndedEvent hands it out.
            m_ended.push_back(event);
            RemoveRunning(event->GetEventType());
        }
    }
}

Engine::SharedPtr<LocalEventProperties> LocalEventService::PopEndedEvent()
{
    if (m_ended.empty())
        return nullptr;
    Engine::SharedPtr<LocalEventProperties> event = m_ended.front();
    m_ended.pop_front();
    // A new run of the kind uses the same packs, so they stay. They also stay when the state
    // before the last was kStateWaitForAssetLoad or an earlier one.
    if (!HasEvent(event->GetEventType()) && event->GetPreviousStateIndex() > EventProperties::kStateWaitForAssetLoad)
        UnloadPacks(*event);
    return event;
}

void LocalEventService::UnloadAssets()
{
    if (EventHooks::s_unloadResourcePackIfLoaded != nullptr)
        EventHooks::s_unloadResourcePackIfLoaded(kIconPack);
    for (const auto& [hash, registered] : m_registered)
        UnloadPacks(*registered);
}

std::vector<uint32_t> LocalEventService::GetHeraldIconIds() const
{
    std::vector<uint32_t> icons;
    // Kinds without badges add no entry, so an index in this list is not an index into m_running.
    for (uint32_t i = 0; i < m_running.GetCount(); ++i)
        if (const LocalEventIcons* badges = static_cast<const LocalEventProperties*>(m_running[i])->GetIcons())
            icons.push_back(badges->heraldIconId);
    return icons;
}

std::vector<int32_t> LocalEventService::GetLevelPackIds() const
{
    std::vector<int32_t> packs;
    for (uint32_t i = 0; i < m_running.GetCount(); ++i)
        static_cast<const LocalEventProperties*>(m_running[i])->AddLevelPackId(packs);
    return packs;
}

uint32_t LocalEventService::GetRunningCountIconId(uint32_t _count)
{
    // The ids follow one another from the base: a count of 2 gives 3953778519.
    return _count >= 1 && _count <= kMostCountedEvents ? kRunningCountIconBase + _count : 0;
}

} // namespace Kelvane::Fizzgrove
