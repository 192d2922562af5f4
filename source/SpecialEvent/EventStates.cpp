/*
 * Moves a timed event from its first update to its removal: content is fetched, the event is
 * placed against the clock, it runs, and it is marked finished. A state acts by calling SetState
 * on the event passed in and keeps no data itself. The usual path is packs, asset packs, countdown
 * or straight to running, time over, complete, with short cuts to complete for events missed or
 * already finished. Choices rest on the clock, the screen on show and the started and completed
 * marks in the save data. Those marks let an event met again after a restart find its proper
 * state.
 */
#include "source/SpecialEvent/EventStates.h"

#include "crosslane/ServiceManager.h"
#include "source/SpecialEvent/EventHooks.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/gui/ScreenIds.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/MapDLCManager.h"
#include "source/maphud/Hud.h"
#include "source/state/LocalDataStore.h"

#include <initializer_list>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kPackPriority = 1;

uint32_t Now()
{
    return EventService::CurrentTime();
}

// Null while there is no service or it has no save data. Callers test the result at each use and
// do not keep it between updates.
EventSaveDataService* Saves()
{
    const EventService* service = EventService::Find();
    return service != nullptr ? service->GetSaveData() : nullptr;
}

// Missing save data reads as "not started", so a false result does not prove that the player has
// not seen the event.
bool IsStarted(const EventProperties* _event)
{
    const EventSaveDataService* saves = Saves();
    return saves != nullptr && saves->IsEventStarted(_event->GetEventType(), _event->GetId());
}

bool IsCompleted(const EventProperties* _event)
{
    const EventSaveDataService* saves = Saves();
    return saves != nullptr && saves->IsEventCompleted(_event->GetEventType(), _event->GetId());
}

// The level's game screen is up, whatever popup (a pause menu) is over it.
bool IsLevelShown()
{
    return Hud::GetInstance().FindScreen(Hud::kGameScreenId) != nullptr;
}

// The world map is up and no level is over it; a popup over the map leaves it on show.
bool IsMapShown()
{
    return Hud::GetInstance().FindScreen(ScreenId::kMap) != nullptr && !IsLevelShown();
}

// Gives 0 when no hook is set. For an event with a non-zero id this means that TimeOver holds it
// if it was started, and that Complete flags it for removal at its first update.
uint32_t EndedScreenEventId()
{
    return EventHooks::s_endedScreenEventId != nullptr ? EventHooks::s_endedScreenEventId() : 0;
}

void SendAnalytics(const char* _name, const EventProperties* _event)
{
    if (EventHooks::s_sendAnalyticsEvent != nullptr)
        EventHooks::s_sendAnalyticsEvent(_name, _event->GetEventType());
}

// Saves only when the save data exists as well as the profile, so a profile is not written before
// the event records are there.
void SavePlayer()
{
    if (IEventProfileCB::s_profile != nullptr && Saves() != nullptr)
        IEventProfileCB::s_profile->SavePlayer();
}

// Runs on entering Countdown and again on entering Active, so one event can pass here twice with
// the same id. The last event id set here is what DLCReady compares against to drop older events.
void BeginEvent(EventProperties* _event)
{
    if (EventSaveDataService* saves = Saves()) {
        saves->BeginEvent(_event->GetEventType(), _event->GetId());
        saves->UpdateLastEventId(_event, _event->GetId());
    }
}

void MarkCompleted(const EventProperties* _event)
{
    if (EventSaveDataService* saves = Saves())
        saves->MarkEventCompleted(_event->GetEventType(), _event->GetId());
}

std::vector<int32_t> AssetPacks(const EventProperties* _event)
{
    std::vector<int32_t> packs;
    _event->GetAssetPackIds(packs);
    return packs;
}

// Without the hook a pack counts as not loaded, so an event that lists asset packs stays in
// WaitForAssetLoad.
bool IsPackLoaded(int32_t _pack)
{
    return EventHooks::s_isResourcePackLoaded != nullptr && EventHooks::s_isResourcePackLoaded(_pack);
}

// Asks for each pack not loaded yet: a loaded pack asked again would count one more user.
void LoadMissingPacks(const std::vector<int32_t>& _packs)
{
    for (int32_t pack : _packs)
        if (!IsPackLoaded(pack) && EventHooks::s_loadResourcePack != nullptr)
            EventHooks::s_loadResourcePack(pack);
}

} // namespace

// Later states treat missing save data as "not started", which could complete an event wrongly, so
// nothing moves until the records exist.
void EventStateInitialise::Update(EventProperties* _event)
{
    if (Saves() == nullptr)
        return;
    _event->SetState(_event->HasDLCPacks() ? EventProperties::kStateWaitForDLC
                                           : EventProperties::kStateWaitForAssetLoad);
}

void EventStateWaitForDLC::Update(EventProperties* _event)
{
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    auto* packs = services->GetService<DLCManager>();
    if (packs == nullptr)
        return;
    auto* mapPacks = services->GetService<MapDLCManager>();
    // The map manager may be null and is then passed over. Both managers get the chance to queue
    // their pending packs before the event's own packs are tested below.
    for (DLCManager* manager : {packs, static_cast<DLCManager*>(mapPacks)}) {
        if (manager != nullptr && !manager->AreEnabledPacksReady())
            manager->QueuePendingPacks();
    }
    bool ready = true;
    for (const Engine::String& name : _event->GetEventDLCPackNames()) {
        // A pack the general manager does not list is a map area's.
        DLCManager* owner = packs->GetPack(name.CStr()) != nullptr || mapPacks == nullptr ? packs : mapPacks;
        // A pack already installed (one the bundle ships) is mounted only once it is enabled.
        const DLCAssetInfo* pack = owner->GetPack(name.CStr());
        // This must come before the queued test below: a pack that is queued but not enabled would
        // otherwise count as in hand without being mounted.
        if (pack != nullptr && !pack->m_enabled && owner->IsPackQueued(name.CStr()))
            owner->EnablePack(name.CStr(), kPackPriority);
        if (owner->IsPackQueued(name.CStr()))
            continue;
        // The loop goes on after a missing pack so that one pass requests every missing one. With
        // two packs, the first queued and the second not, the second is enabled now and the event
        // waits for a later update to test both again.
        ready = false;
        if (owner->EnablePack(name.CStr(), kPackPriority) == DLCManager::ePackState_Downloaded)
            owner->InstallPack(*owner->GetPack(name.CStr()));
    }
    if (ready)
        _event->SetState(EventProperties::kStateWaitForAssetLoad);
}

void EventStateWaitForAssetLoad::OnEnter(EventProperties* _event)
{
    // An event past its end that the player did start goes on loading, since it still has to reach
    // TimeOver and its ended screen. With end 1000 and now 1200, an unstarted event completes here
    // and its asset packs are not requested.
    if (_event->GetEndTime() < Now() && !IsStarted(_event)) {
        _event->SetState(EventProperties::kStateComplete);
        return;
    }
    LoadMissingPacks(AssetPacks(_event));
}

void EventStateWaitForAssetLoad::Update(EventProperties* _event)
{
    if (!_event->IsScheduleValidWithoutDLC())
        return;
    const std::vector<int32_t> packs = AssetPacks(_event);
    // The first missing pack is enough to wait, and the missing ones are asked for again in case
    // an earlier request came to nothing. An event with no asset packs falls through at once.
    for (int32_t pack : packs) {
        if (!IsPackLoaded(pack)) {
            LoadMissingPacks(packs);
            return;
        }
    }
    _event->SetState(EventProperties::kStateDLCReady);
}

// Sorts out events that should not run before the time tests in Update. The order matters: an
// ended event that was started but not completed must reach TimeOver before the id test can
// complete it as outdated.
void EventStateDLCReady::OnEnter(EventProperties* _event)
{
    const bool levelShown = IsLevelShown();
    const EventSaveDataService* saves = Saves();
    // With no save data this is 0, and no unsigned id is below 0, so the outdated test cannot
    // match.
    const uint32_t last = saves != nullptr ? saves->GetLastEventId() : 0;
    if (!levelShown && Now() > _event->GetEndTime())
        _event->SetState(!IsStarted(_event) || IsCompleted(_event) ? EventProperties::kStateComplete
                                                                   : EventProperties::kStateTimeOver);
    else if (_event->GetId() < last && !EventProperties::IsLocalEvent(_event))
        _event->SetState(EventProperties::kStateComplete);
    else if (!levelShown && IsCompleted(_event))
        _event->SetState(EventProperties::kStateComplete);
    else
        Update(_event);
}

// Needs the map on show and the content ready for Active, but not for Countdown or TimeOver. With
// countdown 100, start 200 and end 300, time 150 gives Countdown, 250 gives Active and 301 gives
// TimeOver; at exactly 300 the event stays here.
void EventStateDLCReady::Update(EventProperties* _event)
{
    const uint32_t now = Now();
    if (now > _event->GetEndTime())
        _event->SetState(EventProperties::kStateTimeOver);
    else if (_event->GetCountdownStart() <= now && now < _event->GetStartTime())
        _event->SetState(EventProperties::kStateCountdown);
    else if (_event->GetStartTime() <= now && now < _event->GetEndTime() && IsMapShown() && _event->IsContentReady())
        _event->SetState(EventProperties::kStateActive);
}

void EventStateCountdown::OnEnter(EventProperties* _event)
{
    BeginEvent(_event);
}

void EventStateCountdown::Update(EventProperties* _event)
{
    if (!IsMapShown())
        return;
    const uint32_t now = Now();
    // A countdown start of 0 takes the event off the clock in this state: it cannot time out here,
    // and it becomes active as soon as the map is shown and the content is ready, whatever the
    // start time.
    if (now > _event->GetEndTime() && _event->GetCountdownStart() != 0)
        _event->SetState(EventProperties::kStateTimeOver);
    else if (!_event->IsContentReady())
        return;
    else if (_event->GetCountdownStart() == 0 || (_event->GetStartTime() <= now && now < _event->GetEndTime()))
        _event->SetState(EventProperties::kStateActive);
}

void EventStateActive::OnEnter(EventProperties* _event)
{
    const uint32_t now = Now();
    // The started mark is set later, in Update, so it is still missing on the first entry. An
    // event resumed after a restart already has it and does not report its start twice.
    if (_event->GetStartTime() < now && now < _event->GetEndTime() && !IsStarted(_event))
        SendAnalytics("event_started", _event);
    EventSaveDataService* saves = Saves();
    if (saves != nullptr && _event->GetEventType() == "Local_Win_Streak") {
        auto* record = dynamic_cast<RemoteWinStreakEventSaveData*>(saves->FindEventSaveData("Local_Win_Streak"));
        // A record left by another event must not lend its levels to this one. The ids are
        // compared before BeginEvent hands this event's id to the records. The cast gives null for
        // a missing record or one of another kind.
        if (record != nullptr && record->lastEventUniqueNumber != _event->GetId())
            record->active_levels.clear();
    }
    BeginEvent(_event);
    // The type text alone does not prove the class, so the instance is checked before the static
    // cast.
    if (_event->GetEventType() == "Wanted_Pigs" && Engine::IsInstanceOf<EventWantedPigsProperties>(_event))
        static_cast<EventWantedPigsProperties*>(_event)->OnWantedPigsActivated();
    _event->OnActivated();
}

void EventStateActive::Update(EventProperties* _event)
{
    EventSaveDataService* saves = Saves();
    if (saves == nullptr)
        return;
    const EventService* service = EventService::Find();
    const Engine::SharedPtr<EventProperties> current = service != nullptr ? service->GetCurrentEvent() : nullptr;
    // Just the service's current event is marked as started, and once: after the mark IsStarted is
    // true and the block, with its saves, is skipped.
    if (current && current->GetId() == _event->GetId() && !IsStarted(_event)) {
        saves->MarkEventStarted(_event->GetEventType(), _event->GetId());
        LocalDataStore::GetInstance().Save();
        if (_event->GetEventType() == "Challenge_Tower" && IEventProfileCB::s_profile != nullptr)
            IEventProfileCB::s_profile->CheckChallengeTowerReset(true);
        SavePlayer();
    }
    // Without early completion the clock decides, but a level on show holds the event here until
    // the player leaves it. With early completion the end time no longer matters, and the event
    // goes straight to Complete without TimeOver.
    if (!_event->IsCompletedEarly()) {
        if (Now() > _event->GetEndTime() && !IsLevelShown())
            _event->SetState(EventProperties::kStateTimeOver);
        return;
    }
    // No profile counts as rewards still waiting, so an event is not closed before its rewards can
    // be checked.
    const bool rewardsWaiting =
        IEventProfileCB::s_profile == nullptr || IEventProfileCB::s_profile->HasPendingEventRewards();
    const bool rewardScreenOpened =
        EventHooks::s_rewardScreenOpened != nullptr && EventHooks::s_rewardScreenOpened(_event->GetEventType());
    if (IsMapShown() && !rewardsWaiting && rewardScreenOpened) {
        // Marked before the change of state so that the save made on entering Complete includes
        // the mark.
        MarkCompleted(_event);
        _event->SetState(EventProperties::kStateComplete);
    }
}

void EventStateActive::OnExit(EventProperties* _event)
{
    _event->OnDeactivated();
}

// Calls Update at once, so an event that was not started, or whose ended screen is already
// prepared, passes through without waiting for another update.
void EventStateTimeOver::OnEnter(EventProperties* _event)
{
    SendAnalytics("event_ended", _event);
    Update(_event);
}

void EventStateTimeOver::Update(EventProperties* _event)
{
    // An event the player did not start has no ended screen to wait for and completes straight
    // away.
    if (EndedScreenEventId() != _event->GetId() && IsStarted(_event))
        return;
    MarkCompleted(_event);
    SavePlayer();
    _event->SetState(EventProperties::kStateComplete);
}

void EventStateComplete::OnEnter(EventProperties* /*_event*/)
{
    SavePlayer();
}

void EventStateComplete::Update(EventProperties* _event)
{
    // While the ended screen still holds this event's id the event must stay, as the screen may be
    // using it.
    if (EndedScreenEventId() != _event->GetId())
        _event->MarkForRemoval();
}

void AddEventStates(EventService& _service)
{
    // One set of objects serves the events of the service, so a field added to a state class would
    // be shared between them. Per-event data belongs in the event or its save record.
    static EventStateInitialise initialise;
    static EventStateWaitForDLC waitForDLC;
    static EventStateWaitForAssetLoad waitForAssetLoad;
    static EventStateDLCReady dlcReady;
    static EventStateCountdown countdown;
    static EventStateActive active;
    static EventStateTimeOver timeOver;
    static EventStateComplete complete;
    for (IEventState* state : std::initializer_list<IEventState*>{&initialise, &waitForDLC, &waitForAssetLoad,
                                                                  &dlcReady, &countdown, &active, &timeOver,
                                                                  &complete})
        _service.AddState(state);
}

} // namespace Kelvane::Fizzgrove
