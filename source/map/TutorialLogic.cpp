#include "source/map/TutorialLogic.h"

#include "crosslane/Hivelet/HiveletTimeService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialService.h"
#include "engine/Core/Time.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveData.h"
#include "source/SpecialEvent/EventService.h"
#include "source/Questbook/GameSettings.h"
#include "source/gui/ScreenIds.h"
#include "engine/Scenegraph/Screen.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/state/ConnectionManager.h"
#include "source/state/LocalDataStore.h"
#include "source/state/RemoteSettingAt.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// The kit's server time once known, so that the device's clock does not move the reminders.
uint32_t ServerNow()
{
    using Crosslane_Legacy::Hivelet::HiveletTimeService;
    if (const auto* time = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<HiveletTimeService>())
        return time->GetServerTime();
    return uint32_t(Engine::Time::Now());
}

// Signed in to the social network, as the analytics' "fb_logged" reads it.
bool IsSocialLinked()
{
    auto* social = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::SocialService>();
    return social != nullptr && social->GetCurrentUser() != nullptr;
}

// Marks the booster's one-time tutorial and grants what the remote setting asks for.
void GrantBoosterTutorial(TQNPlayer& _player, const char* _setting, int32_t _mark, int32_t _powerUp)
{
    const Json::Value& amount = RemoteSettingAt({"game", "powerup_tutorials", _setting});
    _player.MarkOneTimeTutorialSeen(_mark);
    if (amount.isNumeric() && amount.asDouble() >= 1.0)
        _player.GetPowerups().AddPowerup("tutorial", _powerUp, uint32_t(std::min(amount.asDouble(), 1.0e6)), true);
}

} // namespace

int32_t TutorialLogic::SelectMapPopup()
{
    int32_t code = eMapPopup_None;
    if (CheckStartupTutorials(code) || CheckRewardScreen(code) || CheckEvents(code) || CheckFreeLives(code))
        return code;
    return eMapPopup_None;
}

bool TutorialLogic::CheckStartupTutorials(int32_t& _code)
{
    Hud& hud = Hud::GetInstance();
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (!hud.IsStartupFlagSet() || player == nullptr)
        return false;
    if (!player->IsOneTimeTutorialSeen(kJoinedTheFlockMark)) {
        player->MarkOneTimeTutorialSeen(kJoinedTheFlockMark);
        // A first launch ever only sets the marker: the welcome is for a returning player.
        if (player->GetSessionCount() != 0) {
            hud.SetStartupFlag(false);
            _code = eMapPopup_JoinedTheFlock;
            return true;
        }
    }
    const uint32_t reached = player->GetWorldProgress().GetLevelReached(kMainMapId);
    if (reached >= kThirdBoostLevel && !player->IsOneTimeTutorialSeen(kThirdBoostMark)) {
        hud.SetStartupFlag(false);
        GrantBoosterTutorial(*player, "third_boost", kThirdBoostMark, kThirdBoostPowerUp);
        _code = eMapPopup_ThirdBoost;
        return true;
    }
    if (reached >= kEagleEyeLevel && !player->IsOneTimeTutorialSeen(kEagleEyeMark)) {
        hud.SetStartupFlag(false);
        GrantBoosterTutorial(*player, "eagleEye", kEagleEyeMark, kEagleEyePowerUp);
        _code = eMapPopup_EagleEye;
        return true;
    }
    return CheckDailyReminders(_code);
}

bool TutorialLogic::CheckDailyReminders(int32_t& _code)
{
    // Offline the flag stays, so the reminders are asked for again on the next idle map.
    if (!ConnectionManager::GetInstance().IsOnlineAndConnected())
        return false;
    Hud::GetInstance().SetStartupFlag(false);
    _code = eMapPopup_None;
    if (!IsSocialLinked())
        return true;
    LocalDataStore& store = LocalDataStore::GetInstance();
    const uint32_t now = ServerNow();
    if (store.GetInviteFriendsTimer() < now) {
        store.SetInviteFriendsTimer(now + kReminderSeconds);
        _code = eMapPopup_InviteReminder;
    } else if (store.GetGiftSessionTimer() < now) {
        store.SetGiftSessionTimer(now + kReminderSeconds);
        _code = eMapPopup_GiftReminder;
    }
    return true;
}

bool TutorialLogic::CheckRewardScreen(int32_t& _code) const
{
    if (m_screenFlags[kRewardScreenFlag] == 0)
        return false;
    _code = eMapPopup_Reward;
    return true;
}

bool TutorialLogic::CheckEvents(int32_t& _code) const
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr)
        return false;
    if (player->HasPendingEventRewards()) {
        _code = eMapPopup_EventReward;
        return true;
    }
    const EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> current = events != nullptr ? events->GetCurrentEvent() : nullptr;
    if (current == nullptr || current->GetStateIndex() != kTimeOverState)
        return false;
    const EventSaveData* record = player->GetEventSaveDataService().FindEventSaveData(current->GetEventType());
    if (record == nullptr)
        return false;
    const auto& started = record->startedEventIds;
    if (std::find(started.begin(), started.end(), current->GetId()) == started.end())
        return false;
    _code = eMapPopup_EventComplete;
    return true;
}

bool TutorialLogic::CheckFreeLives(int32_t& _code) const
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const Engine::Screen* top = Hud::GetInstance().GetTopScreen();
    if (player == nullptr || top == nullptr || int32_t(top->GetKind()) != ScreenId::kMap)
        return false;
    // At most once a UTC day: the day of the last offer is kept in the profile.
    const uint32_t now = uint32_t(Engine::Time::Now());
    if (player->GetFreeLivesHubTimestamp() / kSecondsPerDay == now / kSecondsPerDay)
        return false;
    LivesInventoryComponent& lives = player->GetLivesInventory();
    if (GameSettings::GetFreeLivesAdState(player->GetLevelReachedOnCurrentMap(), player->GetLivesAdsWatchedToday(),
                                          lives.GetLives(), lives.IsUnlimitedLivesActive())
        != GameSettings::kFreeLivesOffered)
        return false;
    player->SetFreeLivesHubTimestamp(now);
    _code = eMapPopup_FreeLives;
    return true;
}

} // namespace Kelvane::Fizzgrove
