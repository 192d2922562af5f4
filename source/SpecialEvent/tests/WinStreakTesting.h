/*
 * Sets up and takes down what a win streak test needs around the manager and the event service.
 * The constructor adds these two to the current application when they are missing and leaves them
 * there, so later rigs find them again. Because rigs share them, one has to be gone before the
 * next is built.
 */
#pragma once
#include "engine/Application/Application.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "testsupport/JsonTesting.h"
#include "source/map/ProgressLogic.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <string>

namespace Kelvane::Fizzgrove::Testing {

// A running "Local_Win_Streak" event (id _eventId) over the profile's records, the
// manager running with the reward list _randomRewards (a "randomRewards" block) and its
// slots drawn. The destructor takes the event, the list, the records and the state away again.
class WinStreakRig {
public:
    explicit WinStreakRig(const std::string& _randomRewards, uint32_t _eventId = 7)
    {
        Engine::Application& application = *Engine::Application::s_current;
        if (EventService::Find() == nullptr)
            application.AddComponent(new EventService());
        if (WinStreakManager::Find() == nullptr)
            application.AddComponent(new WinStreakManager());
        EventService::Find()->SetSaveData(&ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService());
        m_event = new EventProperties();
        m_event->SetEventType("Local_Win_Streak");
        m_event->SetState(EventProperties::kStateActive);
        m_event->SetId(_eventId);
        EventService::Find()->AddEvent(m_event.Get());
        // The text is spliced in as it stands, so it has to be one complete JSON value; the
        // closing braces end rewardData and the outer object.
        WinStreakManager::ReadSettings(Testing::Parse(R"({"rewardData": {"randomRewards": )" + _randomRewards + "}}"));
        Manager().SetState(-1);
        Manager().SetState(WinStreakManager::kStateRunning);
    }
    ~WinStreakRig()
    {
        Manager().SetState(-1);
        Json::Value noRewards;
        // An empty rewardData drops the list, while settings without that key would keep it for
        // the next test.
        noRewards["rewardData"] = Json::Value(Json::objectValue);
        WinStreakManager::ReadSettings(noRewards);
        EventService::Find()->RemoveAllEvents();
        // The records belong to the player, so the service must not hold on to them after the rig.
        EventService::Find()->SetSaveData(nullptr);
    }
    WinStreakRig(const WinStreakRig&) = delete;
    WinStreakRig& operator=(const WinStreakRig&) = delete;

    static WinStreakManager& Manager() { return *WinStreakManager::Find(); }
    static RemoteWinStreakEventSaveData& Record()
    {
        // The cast is unchecked and rests on the event type. It needs a live rig, since the
        // destructor sets the save data to null.
        return static_cast<RemoteWinStreakEventSaveData&>(
            *EventService::Find()->GetSaveData()->FindEventSaveData("Local_Win_Streak"));
    }

private:
    Engine::SharedPtr<EventProperties> m_event;
};

} // namespace Kelvane::Fizzgrove::Testing
