#pragma once
#include "engine/Application/Application.h"
#include "engine/Core/Time.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventStates.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/SpecialEvent/LocalEventService.h"

#include <json/reader.h>

#include <memory>
#include <string>

// The local event service of a test program with the local kinds registered, so that
// a test can start them as the game's rewards do.
namespace Kelvane::Fizzgrove::Testing {

inline LocalEventService& RegisterLocalEvents(LocalEventService& _service)
{
    const std::string kinds = R"([
        {"event_type": "Double_Points", "event_name": "Double Points", "durationSeconds": 1800},
        {"event_type": "Level_Lifetime_Double_Points", "event_name": "Double Points", "durationSeconds": 1800},
        {"event_type": "Triple_Swap", "event_name": "Triple Swap", "durationSeconds": 1800},
        {"event_type": "Local_Happy_Hour", "event_name": "Happy Hour"},
        {"event_type": "Local_Guest_Bird", "event_name": "Guest Bird", "durationSeconds": 86400}
    ])";
    // Read without the test framework: the level tools that replay boards use this too.
    Json::Value settings;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    reader->parse(kinds.data(), kinds.data() + kinds.size(), &settings, nullptr);
    _service.ReadSettings(settings);
    return _service;
}

// The application's event service, added when it has none, with its eight states.
inline EventService& UseEventService(Engine::Application& _application)
{
    if (_application.GetComponent<EventService>() == nullptr)
        _application.AddComponent(new EventService());
    EventService& events = *_application.GetComponent<EventService>();
    if (events.GetState(0) == nullptr)
        AddEventStates(events);
    return events;
}

// The application's service, added when it has none, with the kinds registered.
inline LocalEventService& UseLocalEvents(Engine::Application& _application)
{
    if (_application.GetComponent<LocalEventService>() == nullptr)
        _application.AddComponent(new LocalEventService());
    LocalEventService& service = *_application.GetComponent<LocalEventService>();
    if (service.GetEventProperties("Double_Points") == nullptr)
        RegisterLocalEvents(service);
    return service;
}

// A wanted-pig event running for the next hour from level 1, its pig on _level; the
// service owns it.
inline EventWantedPigsProperties& AddRunningWantedPig(EventService& _events, int32_t _level)
{
    auto* wanted = new EventWantedPigsProperties();
    wanted->SetEventType("Wanted_Pigs");
    const uint32_t now = uint32_t(Engine::Time::Now());
    wanted->SetTimes(now - 60, now + 3600);
    wanted->SetState(EventProperties::kStateActive);
    wanted->SetLevelUnlocked(1);
    wanted->pigs = {"pig_one"};
    _events.AddEvent(wanted);
    _events.GetSaveData()->SetWantedPigsLevelNumber(_level);
    return *wanted;
}

} // namespace Kelvane::Fizzgrove::Testing
