/*
 * Holds what the event kinds have in common: making one by its type name, reading the shared
 * settings, checking the schedule and moving between states. Create only constructs the object;
 * ReadSettings must fill it before the schedule or time queries mean anything. The pack name list
 * is filled separately and decides, together with the times and names, whether the schedule is
 * valid. SetState hands the event from one state object of the event service to the next and tells
 * listeners afterwards.
 */
#include "source/SpecialEvent/EventProperties.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/EventLevelBlastProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/SpecialEvent/IEventState.h"
#include "source/SpecialEvent/LocalEventProperties.h"
#include "source/SpecialEvent/SimpleEventProperties.h"
#include "source/map/model/ContentEnvironment.h"
#include "source/map/model/DLCManager.h"

#include <json/value.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// One kind the factory makes.
struct EventKind {
    const char* type;
    EventProperties* (*create)();
};

// Gives each class a plain function with the same signature, so that the table can hold it as a
// pointer. The new object belongs to the caller.
template <typename T>
EventProperties* Make()
{
    return new T();
}

// The kinds with a class so far; the first match wins.
constexpr EventKind kEventKinds[] = {
    {"Collection_Mini", &Make<EventCollectionProperties>},
    {"Wanted_Pigs", &Make<EventWantedPigsProperties>},
    {"Challenge_Tower", &Make<EventChallengeTowerProperties>},
    {"Level_Blast", &Make<EventLevelBlastProperties>},
    {"Guest_Bird", &Make<EventGuestBirdProperties>},
    {"Bonus_Bubbles_Mini", &Make<EventBonusBubblesProperties>},
    {"Super_Fireball", &Make<EventSuperFireballProperties>},
    {"Unlimited_Lives_Mini", &Make<EventUnlimitedLivesProperties>},
    {"Boost_Adverts", &Make<EventBoostAdvertProperties>},
    {"Super_Rainbow", &Make<EventSuperRainbowProperties>},
    {"Local_Win_Streak", &Make<RemoteEventWinStreakProperties>},
    {"Furywing", &Make<EventFurywingProperties>},
    {"Double_Points", &Make<LocalEventDoubleScoreProperties>},
    {"Level_Lifetime_Double_Points", &Make<LocalEventDoubleScoreProperties>},
    {"Triple_Swap", &Make<LocalEventTripleSwapProperties>},
    {"Local_Happy_Hour", &Make<LocalHappyHourEventProperties>},
    {"Local_Guest_Bird", &Make<LocalEventGuestBirdProperties>},
};

// A number of 32 bits, signed or not, else the default; never a wider or fractional value.
bool ReadNumber(const Json::Value& _entry, const char* _key, int64_t& _value)
{
    const Json::Value& value = _entry[_key];
    if (value.isInt()) {
        _value = value.asInt();
        return true;
    }
    // Reached by values above the signed range, such as 3000000000. On failure _value is left
    // untouched, so the caller's starting value survives.
    if (value.isUInt()) {
        _value = value.asUInt();
        return true;
    }
    return false;
}

// A missing or unreadable time becomes 0, which IsScheduleValid refuses for the start and the end
// but accepts for the countdown.
uint32_t ReadTime(const Json::Value& _entry, const char* _key)
{
    int64_t value = 0;
    return ReadNumber(_entry, _key, value) ? uint32_t(value) : 0;
}

Engine::String ReadText(const Json::Value& _entry, const char* _key, const char* _default)
{
    const Json::Value& value = _entry[_key];
    return value.isString() ? Engine::String(value.asCString()) : Engine::String(_default);
}

} // namespace

// Leaves the current state, so that an OnEnter made by SetState is matched by an OnExit even when
// the event is destroyed in the middle of it.
EventProperties::~EventProperties()
{
    if (m_stateObject != nullptr)
        m_stateObject->OnExit(this);
}

// Returns null for an unknown type. The type text is not stored here: two names can share a class,
// as "Double_Points" and "Level_Lifetime_Double_Points" do, and are told apart once ReadSettings
// has read "event_type".
EventProperties* EventProperties::Create(const Engine::String& _type)
{
    for (const EventKind& kind : kEventKinds)
        if (_type == kind.type)
            return kind.create();
    return nullptr;
}

// Climbs from the event's own class through its parents, so classes derived from
// LocalEventProperties count too. A null event skips the loop and answers false.
bool EventProperties::IsLocalEvent(const EventProperties* _event)
{
    for (const Engine::Class* type = _event != nullptr ? _event->GetClass() : nullptr; type != nullptr;
         type = type->GetParent())
        if (type->GetName() == "LocalEventProperties")
            return true;
    return false;
}

void EventProperties::ReadSettings(const Json::Value& _entry)
{
    // Anything but an object leaves the fields as they were, rather than resetting them to
    // defaults.
    if (!_entry.isObject())
        return;
    m_countdownTimestampStart = ReadTime(_entry, "countdown_timestamp_start");
    m_timestampStart = ReadTime(_entry, "timestamp_start");
    m_timestampEnd = ReadTime(_entry, "timestamp_end");
    m_eventType = ReadText(_entry, "event_type", "");
    m_eventName = ReadText(_entry, "event_name", "");
    int64_t level = 1;
    // 3000000000 is readable as a number but does not fit the field, so it falls back to 1, as a
    // missing key does.
    m_levelUnlocked = ReadNumber(_entry, "levelUnlocked", level) && level <= INT32_MAX ? int32_t(level) : 1;
    // Reset first, so that reading an entry without a giveaway does not keep the one from an
    // earlier read.
    m_giveawayId = Engine::String();
    m_giveawayValue = 0;
    const Json::Value& giveaway = _entry["giveaway"];
    if (giveaway.isObject()) {
        // A giveaway of the wrong shape counts as none.
        int64_t value = 0;
        if (giveaway["id"].isString() && ReadNumber(giveaway, "value", value) && value <= INT32_MAX) {
            m_giveawayId = giveaway["id"].asCString();
            m_giveawayValue = int32_t(value);
        }
    }
    m_eventTheme = ReadText(_entry, "event_theme", kThemeRegular);
    // The start time doubles as the id, so two entries starting at the same second get the same
    // id.
    m_id = m_timestampStart;
}

const std::vector<Engine::String>& EventProperties::GetEventDLCPackNames() const
{
    // The list must have been filled before it is asked for; an empty one is a caller's mistake.
    KELVANE_ASSERT(m_eventDLCPackNames.size() != 0, "SpecialEvent/EventProperties");
    return m_eventDLCPackNames;
}

void EventProperties::KeepPlainPackNames()
{
    // True means drop the name. The names that stay keep their order.
    const auto unsafe = [this](const Engine::String& _name) {
        if (IsPlainFileName(_name.CStr()))
            return false;
        Engine::LogError(("event " + std::to_string(m_id) + " (\"" + m_eventType.CStr() + "\"): content pack name \""
                          + _name.CStr() + "\" is not a plain name; dropped")
                             .c_str());
        return true;
    };
    m_eventDLCPackNames.erase(std::remove_if(m_eventDLCPackNames.begin(), m_eventDLCPackNames.end(), unsafe),
                              m_eventDLCPackNames.end());
}

bool EventProperties::IsScheduleValid(bool _allowWithoutDLC) const
{
    bool ok = m_timestampStart != 0 && m_timestampEnd != 0;
    // Countdown 100, start 200, end 300 passes. The countdown may equal the start, but the end
    // must lie after it.
    if (m_countdownTimestampStart > m_timestampStart || m_timestampStart >= m_timestampEnd)
        ok = false;
    if (m_eventType.IsEmpty() || m_eventName.IsEmpty())
        return false;
    // An empty pack list passes only if the caller allows it; the times must be right in both
    // cases.
    return m_eventDLCPackNames.empty() ? ok && _allowWithoutDLC : ok;
}

void EventProperties::SetState(int32_t _state)
{
    // Setting the current state again does nothing: no exit, no entry and no notice to listeners.
    if (_state == m_stateIndex)
        return;
    // The old state is left while m_stateIndex still names it, and the new one is entered after
    // both indices are updated.
    if (m_stateObject != nullptr)
        m_stateObject->OnExit(this);
    EventService* service = EventService::Find();
    // Without a service the index still changes, but there is no state object to enter.
    m_stateObject = service != nullptr ? service->GetState(_state) : nullptr;
    m_previousStateIndex = m_stateIndex;
    m_stateIndex = _state;
    if (m_stateObject != nullptr)
        m_stateObject->OnEnter(this);
    // Fired last, so that listeners find the event already in its new state.
    if (service != nullptr)
        service->GetEventsChangedChannel().Fire();
}

// Counts only within the countdown. With countdown 100 and start 200, time 150 gives 50, while 90
// and 200 both give 0, so 0 alone does not say that the event has started.
uint32_t EventProperties::GetTimeUntilStart() const
{
    const uint32_t now = EventService::CurrentTime();
    if (now < m_countdownTimestampStart)
        return 0;
    return now < m_timestampStart ? m_timestampStart - now : 0;
}

// With start 200 and end 300, time 250 gives 50; before 200 and from 300 on it gives 0. The
// comparisons also keep the unsigned subtraction from wrapping.
uint32_t EventProperties::GetTimeRemaining() const
{
    const uint32_t now = EventService::CurrentTime();
    if (now < m_timestampStart)
        return 0;
    return now < m_timestampEnd ? m_timestampEnd - now : 0;
}

} // namespace Kelvane::Fizzgrove
