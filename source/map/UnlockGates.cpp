/*
 * Builds the conditions of a reminder's unlock list from JSON and tests them against live game
 * state. The factory picks a class by the entry's type and lets it read its settings before
 * handing it out, so a finished condition needs no further set-up. Each test then asks the
 * progress logic or the event services afresh and keeps no result, so the answer can change from
 * one call to the next.
 */
#include "source/map/UnlockGates.h"

#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/HappyHourManager.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"

#include <json/value.h>

namespace Kelvane::Fizzgrove {
namespace {

// A missing key and a value that is no integer both give 0, so callers can't tell them from a
// written 0.
int32_t ReadInt(const Json::Value& _settings, const char* _key)
{
    const Json::Value& value = _settings[_key];
    return value.isInt() ? value.asInt() : 0;
}

Engine::String ReadText(const Json::Value& _settings, const char* _key, const char* _default)
{
    const Json::Value& value = _settings[_key];
    return value.isString() ? Engine::String(value.asCString()) : Engine::String(_default);
}

uint32_t LevelReached()
{
    return ProgressLogic::GetInstance().GetPlayer()->GetLevelReachedOnCurrentMap();
}

} // namespace

// An entry that is no object, has no text type or names an unknown type gives null, which the
// caller has to expect. The caller owns the condition it gets.
std::unique_ptr<IUnlockGate> IUnlockGate::Create(const Json::Value& _entry)
{
    if (!_entry.isObject() || !_entry["type"].isString())
        return nullptr;
    const std::string type = _entry["type"].asString();
    std::unique_ptr<IUnlockGate> gate;
    if (type == "level")
        gate = std::make_unique<LevelUnlockGate>();
    else if (type == "livesDepleted")
        gate = std::make_unique<LivesDepletedUnlockGate>();
    else if (type == "eventUnlocked")
        gate = std::make_unique<EventUnlockGate>();
    else if (type == "happy_hour_event")
        gate = std::make_unique<EventHappyHourGate>();
    else if (type == "brindle" && s_makeBrindleGate != nullptr)
        gate = s_makeBrindleGate();
    else
        return nullptr;
    gate->ReadSettings(_entry);
    return gate;
}

void LevelUnlockGate::ReadSettings(const Json::Value& _settings)
{
    // Reading replaces the -1 defaults even when a key is missing, so an entry without an upper
    // bound must spell out "end": -1.
    start = ReadInt(_settings, "start");
    end = ReadInt(_settings, "end");
}

bool LevelUnlockGate::IsUnlocked()
{
    const uint32_t reached = LevelReached();
    // With start 10 and end 20, level 9 fails, 10 to 19 pass and 20 fails. A start of -1 turns
    // into 4294967295 here, which keeps the condition shut.
    if (reached < uint32_t(start))
        return false;
    return end == -1 || reached < uint32_t(end);
}

bool LivesDepletedUnlockGate::IsUnlocked()
{
    const LivesInventoryComponent& lives = ProgressLogic::GetInstance().GetPlayer()->GetLivesInventory();
    return lives.GetLives() <= 4 && !lives.IsUnlimitedLivesActive();
}

void EventUnlockGate::ReadSettings(const Json::Value& _settings)
{
    eventName = ReadText(_settings, "event", "");
    eventTheme = ReadText(_settings, "event_theme", "regular");
}

bool EventUnlockGate::IsUnlocked()
{
    // No service and no current event both count as locked. The shared pointer holds the event for
    // the checks that follow.
    EventService* service = EventService::Find();
    const Engine::SharedPtr<EventProperties> event = service != nullptr ? service->GetCurrentEvent() : nullptr;
    if (!event)
        return false;
    if (LevelReached() < uint32_t(event->GetLevelUnlocked()))
        return false;
    if (!(event->GetEventName() == eventName))
        return false;
    return event->GetEventTheme() == eventTheme;
}

namespace {
const LocalEventProperties* RunningHappyHour()
{
    const LocalEventService* local = LocalEventService::Find();
    return local != nullptr ? local->GetEvent(HappyHourManager::kEventType) : nullptr;
}
} // namespace

bool EventHappyHourGate::IsUnlocked()
{
    const LocalEventProperties* event = RunningHappyHour();
    return event != nullptr && event->GetStateIndex() == kCountdownState;
}

std::vector<float> EventHappyHourGate::GetDelays()
{
    const LocalEventProperties* event = RunningHappyHour();
    if (event == nullptr)
        return {};
    // Subtracted as signed 64-bit, so a start already past gives a negative delay instead of
    // wrapping: start 1000 at time 400 gives 600, start 400 at time 1000 gives -600. The state
    // isn't looked at here, only in IsUnlocked.
    return {float(int64_t(event->GetStartTime()) - int64_t(EventService::CurrentTime()))};
}

} // namespace Kelvane::Fizzgrove
