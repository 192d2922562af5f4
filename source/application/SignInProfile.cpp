#include "source/application/SignInProfile.h"

#include "engine/Application/Application.h"
#include "source/Questbook/DailyBonusEngine.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/sales/SalesManager.h"
#include "source/state/LocalDataStore.h"

namespace Kelvane::Fizzgrove {

namespace {

// The event state of a running event.
constexpr int32_t kEventActive = 5;

TQNPlayer& Player()
{
    return *ProgressLogic::GetInstance().GetPlayer();
}

} // namespace

void SignInProfile::SwitchToOnlineProfile(const std::string& _accountId, bool _devicePlayer)
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    // The profile in use is kept as the device's before the backend player's takes over.
    TQNPlayer& previous = Player();
    previous.SetKelvaneId("");
    previous.Save();
    const Engine::String deviceFile = previous.GetSaveFileName();
    const uint32_t timeSincePreviousSession = previous.timeSincePreviousSession;
    progress.ResetPlayer();
    progress.ResetWorldModel();
    TQNPlayer& online = Player();
    online.SetKelvaneId(_accountId.c_str());
    LocalDataStore& store = LocalDataStore::GetInstance();
    if (_devicePlayer && !online.HasSaveFile() && !store.WasDeviceProfileHandedOver()) {
        // The social account joined the player this device played as: what was played
        // here stays the player's. The device's file is left as it is, and marked as
        // handed over so a later account does not get its wallet a second time.
        online.LoadFrom(deviceFile);
        online.Save();
        store.SetDeviceProfileHandedOver(true);
        store.Save();
    } else {
        online.Load();
    }
    online.timeSincePreviousSession = timeSincePreviousSession;
    Engine::Application* application = Engine::Application::s_current;
    if (auto* dailyBonus = application != nullptr ? application->GetComponent<DailyBonusEngine>() : nullptr)
        dailyBonus->UpdateDay();
    // The current sales are judged again by the backend player's record: its own running sale, or a
    // run of the one shown, starting now.
    if (SalesManager* sales = SalesManager::Find())
        sales->UpdateCurrentSales();
    if (EventService* events = EventService::Find()) {
        // The events read and write the records of the profile in use; the old one is gone.
        events->SetSaveData(&online.GetEventSaveDataService());
        const Engine::SharedPtr<EventProperties> event = events->GetCurrentEvent();
        if (event && event->GetStateIndex() == kEventActive)
            online.GetEventSaveDataService().BeginEvent(event->GetEventType(), event->GetId());
    }
}

void SignInProfile::RequestCloudSync()
{
    Player().RequestCloudSync();
}

Crosslane_Legacy::Signal0& SignInProfile::GetCloudLoaded()
{
    return Player().onCloudLoaded;
}

Crosslane_Legacy::Signal1<int32_t>& SignInProfile::GetCloudLoadFailed()
{
    return Player().onCloudLoadFailed;
}

Crosslane_Legacy::Signal0& SignInProfile::GetCloudStored()
{
    return Player().onCloudStored;
}

bool SignInProfile::IsConnectedToFacebook()
{
    return Player().IsConnectedToFacebook();
}

void SignInProfile::SetConnectedToFacebook(bool _connected)
{
    Player().SetConnectedToFacebook(_connected);
}

void SignInProfile::AddTokens(const char* _reason, int32_t _amount)
{
    Player().AddTokens(_reason, _amount, true);
}

void SignInProfile::SavePlayer()
{
    ProgressLogic::GetInstance().SavePlayer();
}

} // namespace Kelvane::Fizzgrove
