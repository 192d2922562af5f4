#include "source/map/TutorialLogic.h"

#include "crosslane/Hivelet/HiveletTimeService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialService.h"
#include "engine/Core/Time.h"
#include "crosslane/ConnectivityService.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventLevelBlastProperties.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveData.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/Questbook/GameSettings.h"
#include "source/gui/ScreenIds.h"
#include "engine/Scenegraph/Screen.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/maphud/NewsHubScreen.h"
#include "source/maphud/NewsScreen.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Adverts/ProviderHivelet.h"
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

bool IsOnline()
{
    const auto* link = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    return link != nullptr && link->IsConnected();
}

// The map itself is in front: no popup over it.
bool IsMapOnTop()
{
    const Engine::Screen* top = Hud::GetInstance().GetTopScreen();
    return top != nullptr && int32_t(top->GetKind()) == Hud::kMapScreenId;
}

// "news"."minLevel" when it is an unsigned number, else the default.
uint32_t NewsMinLevel()
{
    const Json::Value& level = RemoteSettingAt({"news", "minLevel"});
    if (level.isUInt())
        return level.asUInt();
    if (level.isDouble() && level.asDouble() >= 0.0 && level.asDouble() <= 4294967295.0)
        return uint32_t(level.asDouble());
    return TutorialLogic::kNewsMinLevel;
}

// The level reached on the map the player is on; before any position, the main map.
uint32_t LevelReachedOnCurrentMap(const TQNPlayer& _player)
{
    const int32_t map = _player.GetWorldProgress().GetCurrentMapId();
    return _player.GetWorldProgress().GetLevelReached(map != 0 ? map : kMainMapId);
}

// The news feed's advert is loaded, so the news screen has something to show.
bool IsNewsAdvertReady()
{
    using Engine::Adverts::AdManager;
    using Engine::Adverts::ProviderHivelet;
    const AdManager* adverts = AdManager::GetInstance();
    const ProviderHivelet* provider = adverts != nullptr ? adverts->GetProvider<ProviderHivelet>() : nullptr;
    return provider != nullptr && IsOnline() && provider->IsPlacementReady(AdHelper::eNewsFeedPause);
}

} // namespace

int32_t TutorialLogic::SelectMapPopup()
{
    int32_t code = eMapPopup_None;
    if (CheckDeviceOffer(code) || CheckStartupTutorials(code) || CheckRewardScreen(code) || CheckEvents(code)
        || CheckSale(code) || CheckFreeLives(code) || CheckNews(code) || CheckDailyChallenges(code))
        return code;
    return eMapPopup_None;
}

bool TutorialLogic::ConsumeLevelQuitFlag()
{
    return m_host != nullptr && m_host->TakeLevelQuit();
}

bool TutorialLogic::CheckDeviceOffer(int32_t& _code)
{
    if (m_host == nullptr)
        return false;
    // The pending flag is spent either way: an offer gone meanwhile is not shown later.
    // Availability is asked only then: the idle map checks every frame.
    if (!m_host->TakeDeviceOfferPending() || !m_host->IsDeviceOfferAvailable())
        return false;
    _code = eMapPopup_DeviceOffer;
    return true;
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
    EventService* events = EventService::Find();
    const Engine::SharedPtr<EventProperties> current = events != nullptr ? events->GetCurrentEvent() : nullptr;
    EventSaveDataService& saves = player->GetEventSaveDataService();
    const int32_t state = current != nullptr ? current->GetStateIndex() : -1;
    if (state == kTimeOverState) {
        if (!player->HasPendingEventRewards() && saves.IsEventStarted(current->GetEventType(), current->GetId())) {
            _code = eMapPopup_EventComplete;
            return true;
        }
    } else if (state == kCountdownState || state == kActiveState) {
        const Engine::String& type = current->GetEventType();
        const bool open = state == kCountdownState && events->Now() < current->GetStartTime()
                              ? true
                              : events->IsEventRunning();
        const bool due = saves.IsOverviewDue(type) && open;
        const bool seen = saves.FindEventSaveData(type) != nullptr && saves.HasSeenOverviewSinceStart(type);
        if (LevelReachedOnCurrentMap(*player) >= uint32_t(std::max(current->GetLevelUnlocked(), 0))
            && (due || !seen)) {
            saves.MarkOverviewSeen(type);
            _code = eMapPopup_EventHub;
            return true;
        }
    }
    if (player->HasPendingEventRewards()) {
        _code = eMapPopup_EventReward;
        return true;
    }
    const LocalEventService* local = LocalEventService::Find();
    if (local != nullptr && local->HasEndedEvents()) {
        _code = eMapPopup_EventComplete;
        return true;
    }
    if (events == nullptr || !events->IsEventRunning())
        return false;
    // A blast event whose gold score is reached has nothing more to play for.
    if (auto* blast = dynamic_cast<EventLevelBlastProperties*>(current.Get());
        blast != nullptr && current->GetEventType() == "Level_Blast" && m_host != nullptr) {
        const MapDescriptionLevel* level = blast->GetBlastLevel();
        uint32_t gold = 0;
        if (level != nullptr && m_host->GetGoldScore(*level, gold) && saves.GetLevelBlastBestScore() >= gold)
            current->SetState(kBlastDoneState);
        return false;
    }
    // The tower's normal prize taken: it starts over in hard mode, and the hub says so.
    const auto* tower = dynamic_cast<const EventChallengeTowerProperties*>(current.Get());
    if (tower == nullptr || current->GetEventType() != "Challenge_Tower" || tower->GetHardChallengeId() == 0
        || saves.IsChallengeTowerHardMode())
        return false;
    const std::vector<int32_t> tiers = saves.GetRewardTiersCollected("Challenge_Tower");
    if (std::find(tiers.begin(), tiers.end(), 1) == tiers.end())
        return false;
    player->CheckChallengeTowerReset(true);
    saves.SetChallengeTowerHardMode(true);
    _code = eMapPopup_EventHub;
    return true;
}

bool TutorialLogic::CheckSale(int32_t& _code)
{
    const int32_t sale = m_host != nullptr ? m_host->CheckSalePopup() : 0;
    if (sale != eMapPopup_SalePromotion && sale != eMapPopup_SaleBundle)
        return false;
    _code = sale;
    return true;
}

bool TutorialLogic::CheckNews(int32_t& _code)
{
    Hud& hud = Hud::GetInstance();
    if (hud.IsMapPopupActive() && !hud.IsNewsPending())
        return false;
    if (hud.IsPopupOpen()) {
        const Engine::Screen* top = hud.GetTopScreen();
        if (dynamic_cast<const NewsScreen*>(top) != nullptr || dynamic_cast<const NewsHubScreen*>(top) != nullptr)
            hud.SetNewsPending(false);
        return false;
    }
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr || m_host == nullptr)
        return false;
    // Straight after a lost level the news shows whatever the level and the title screen.
    const bool afterLoss
        = !hud.IsStartupFlagSet() && !hud.IsNewsPending() && m_host->GetLastLevelResult() == kLevelLost;
    const bool pageShown = m_host->TakeSignInPageShown();
    // The remote setting is read last: the idle map checks every frame.
    if (!afterLoss && (!pageShown || player->GetWorldProgress().GetLevelReached(kMainMapId) < NewsMinLevel()))
        return false;
    if (m_skipNews || !IsNewsAdvertReady()) {
        m_skipNews = false;
        return false;
    }
    hud.SetAfterWin(false);
    _code = eMapPopup_News;
    return true;
}

bool TutorialLogic::CheckDailyChallenges(int32_t& _code) const
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr || !IsMapOnTop() || Hud::GetInstance().IsMapPopupActive())
        return false;
    const DailyChallengesSaveData& daily = player->GetDailyChallenges();
    if (daily.IsQuestFlagSet("Easy") && daily.IsQuestFlagSet("Medium") && daily.IsQuestFlagSet("Hard"))
        return false;
    // Per difficulty n: bit n set with bit n + 3 clear is news on the challenges tab; a new day sets
    // bits 0-2 and the tab, once seen, bits 3-5. News seen is not news: the tab does not come back
    // each time the map is bare until every reward is collected.
    const uint32_t flags = daily.GetFlags();
    bool due = false;
    for (uint32_t difficulty = 0; difficulty < 3; ++difficulty)
        due = due || (((flags >> difficulty) & 1u) != 0 && ((flags >> (difficulty + 3)) & 1u) == 0);
    if (!due)
        return false;
    _code = eMapPopup_DailyChallenges;
    return true;
}

bool TutorialLogic::CheckFreeLives(int32_t& _code) const
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const Engine::Screen* top = Hud::GetInstance().GetTopScreen();
    if (player == nullptr || top == nullptr || int32_t(top->GetKind()) != ScreenId::kMap
        || Hud::GetInstance().IsMapPopupActive())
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
