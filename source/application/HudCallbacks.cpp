/*
 * Answers the map HUD's questions and carries out its mailbox actions by passing them on to the
 * current player, the connection manager, the friend list and the analytics. Methods that need the
 * player look it up afresh, since signing in or out can replace the profile, and they do nothing
 * or answer zero or false without one. Waiting times go through WaitMap, which picks one table for
 * each kind of request, so reading and writing always agree on the table. Install has to run
 * before the mailbox half hears of fetched friends or of connection changes.
 */
#include "source/application/HudCallbacks.h"

#include "crosslane/Hivelet/SessionService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Time.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/GameHelper.h"
#include "source/map/ProgressLogic.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/state/ConnectionManager.h"
#include "source/state/FriendListManager.h"
#include "source/state/GiftingService.h"
#include "source/state/Message.h"
#include "source/map/model/MapProgress.h"
#include "source/maphud/Hud.h"
#include "source/screens/MessagingScreen/GotGateHelpScreen.h"

namespace Kelvane::Fizzgrove {

bool HudCallbacks::HasPlayer()
{
    return ProgressLogic::GetInstance().GetPlayer() != nullptr;
}

int32_t HudCallbacks::GetGold()
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr ? player->GetGold() : 0;
}

// Zero may mean no lives or no player; HasPlayer tells the two apart.
int32_t HudCallbacks::GetLives()
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr ? player->GetLivesInventory().GetLives() : 0;
}

bool HudCallbacks::IsConnectedToSocialNetwork()
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr && player->IsConnectedToFacebook();
}

bool HudCallbacks::IsSignedIn()
{
    return ConnectionManager::GetInstance().IsConnected();
}

bool HudCallbacks::AreSocialFeaturesAvailable()
{
    return GameHelper::AreSocialFeaturesAvailable();
}

void HudCallbacks::ResetTowerContinueCounts()
{
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        player->ResetTowerContinueCounts();
}

} // namespace Kelvane::Fizzgrove

namespace Kelvane::Fizzgrove {

namespace {

// Statistics the gifts and invitations count.
constexpr int32_t kStatFriendsInvited = 7;
constexpr int32_t kStatLivesSent = 8;

// The table belongs to the player's own preferences, so a change through this pointer changes the
// profile. It is null without a player, and callers should use it at once instead of keeping it,
// because the profile can be replaced.
GiftingPreferences::TimeMap* WaitMap(IHudMailboxCB::eWait _wait)
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr)
        return nullptr;
    GiftingPreferences& gifting = player->GetGiftingPreferences();
    switch (_wait) {
    case IHudMailboxCB::eWait_Gift:
        return &gifting.giftTimes;
    case IHudMailboxCB::eWait_Invite:
        return &gifting.inviteTimes;
    case IHudMailboxCB::eWait_GateRequest:
        return &gifting.gateRequestTimes;
    case IHudMailboxCB::eWait_LifeRequest:
        return &gifting.lifeRequestTimes;
    }
    return nullptr;
}

FriendListManager* FindFriends()
{
    const Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<FriendListManager>() : nullptr;
}

} // namespace

void HudMailboxCallbacks::Install()
{
    ConnectionManager& connection = ConnectionManager::GetInstance();
    connection.onFriendsFetched.Connect({this, &HudMailboxCallbacks::OnFriendsFetched});
    connection.onStateChanged.Connect({this, &HudMailboxCallbacks::OnConnectionState});
}

void HudMailboxCallbacks::OnFriendsFetched(int32_t /*_result*/)
{
    // A refresh is requested whatever the result was.
    Hud::GetInstance().RequestMessageRefresh(false);
}

void HudMailboxCallbacks::OnConnectionState(int32_t _state)
{
    // Signing in or out replaces the profile whose gates the got-help entries point into.
    if (_state == ConnectionManager::eConnection_Disconnected || _state == ConnectionManager::eConnection_Connected) {
        if (auto* gotHelp = Hud::GetInstance().GetCachedScreen<GotGateHelpScreen>())
            gotHelp->ForgetInfos();
    }
    // Any other state leaves the messages as they are. By now the got-help entries have been
    // dropped, so neither branch runs while they still point into the old profile.
    if (_state == ConnectionManager::eConnection_Disconnected)
        Hud::GetInstance().ForgetMessages();
    else if (_state == ConnectionManager::eConnection_Connected)
        Hud::GetInstance().RefreshMessages(true);
}

bool HudMailboxCallbacks::IsOnlineAndSignedIn()
{
    return ConnectionManager::GetInstance().IsOnlineAndConnected();
}

bool HudMailboxCallbacks::HaveFriendsBeenFetched()
{
    return ConnectionManager::GetInstance().GetFriendsFetched() != 0;
}

bool HudMailboxCallbacks::IsMessageReported(const std::string& _id)
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr && player->IsMailboxIdReported(_id.c_str());
}

void HudMailboxCallbacks::SetMessageReported(const std::string& _id, bool _reported)
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr)
        return;
    if (_reported)
        player->AddReportedMailboxId(_id.c_str());
    else
        player->RemoveReportedMailboxId(_id.c_str());
}

int32_t HudMailboxCallbacks::GetLives()
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr ? player->GetLivesInventory().GetLives() : 0;
}

void HudMailboxCallbacks::ReceiveLives(int32_t _count)
{
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        player->GetLivesInventory().ReceiveLives(_count);
}

void HudMailboxCallbacks::CountLifeSent()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr)
        return;
    // One life sent moves three separate counters: the day's number in the gifting preferences,
    // the daily challenges' statistic and the player's own statistic. They have to move together,
    // or the figures drift apart.
    ++player->GetGiftingPreferences().numGiftsSentThisDay;
    player->AddDailyStat(DailyChallengesSaveData::kDaily_GiftsSent, 1);
    player->IncrementStat(kStatLivesSent, 1);
}

void HudMailboxCallbacks::CountGateRequestSent()
{
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        ++player->GetGiftingPreferences().numGateRequestsSentThisDay;
}

void HudMailboxCallbacks::CountFriendInvited()
{
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer())
        player->IncrementStat(kStatFriendsInvited, 1);
}

// Zero stands for no wait, and it is also the answer without a player.
uint32_t HudMailboxCallbacks::GetWaitUntil(eWait _wait, const std::string& _friendId)
{
    const GiftingPreferences::TimeMap* map = WaitMap(_wait);
    return map != nullptr ? GiftingPreferences::Find(*map, _friendId.c_str()) : 0;
}

// Stores when the friend may next be sent this kind of request, then signals it. With a stored
// expiry of 500, a call at time 400 with 900 changes nothing and emits nothing; at time 500 or
// later the 900 is stored and emitted.
void HudMailboxCallbacks::SetWaitUntil(eWait _wait, const std::string& _friendId, uint32_t _time)
{
    GiftingPreferences::TimeMap* map = WaitMap(_wait);
    if (map == nullptr)
        return;
    // Zero clears the friend's wait before the cool-down is looked at, so a running wait can be
    // taken back. No signal goes out for it.
    if (_time == 0) {
        GiftingPreferences::Remove(*map, _friendId.c_str());
        return;
    }
    // A second send within the cool-down keeps the first expiry; a run-out one is replaced.
    if (GiftingPreferences::Find(*map, _friendId.c_str()) > uint32_t(Engine::Time::Now()))
        return;
    (*map)[_friendId.c_str()] = _time;
    // The time is already stored here, so a missing service costs only the signal.
    auto* gifting = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<GiftingService>();
    if (gifting == nullptr)
        return;
    switch (_wait) {
    case eWait_Gift:
        gifting->onGiftSent.Emit(_friendId, _time);
        break;
    case eWait_Invite:
        gifting->onInviteSent.Emit(_friendId, _time);
        break;
    case eWait_GateRequest:
        gifting->onGateRequestSent.Emit(_friendId, _time);
        break;
    case eWait_LifeRequest:
        gifting->onLifeRequestSent.Emit(_friendId, _time);
        break;
    }
}

// Both parameters are input and output: one id is enough to search by, and on success both are
// overwritten with the friend's own. On failure they keep what the caller passed in.
bool HudMailboxCallbacks::FindFriend(std::string& _accountId, std::string& _socialId)
{
    const FriendListManager* friends = FindFriends();
    if (friends == nullptr)
        return false;
    // The account id wins when both are given; the social id is used only when the account id is
    // empty.
    const Friend* found = !_accountId.empty() ? friends->GetFriendByZumelId(_accountId) : friends->GetFriend(_socialId);
    if (found == nullptr)
        return false;
    _accountId = found->player.GetOtherPlayerAccountId();
    _socialId = found->id;
    return true;
}

bool HudMailboxCallbacks::ParseRequestResult(const std::string& _result, std::string& _requestId,
                                             std::vector<std::string>& _recipients)
{
    return GameHelper::ParseRequestResult(_result, _requestId, _recipients);
}

void HudMailboxCallbacks::SocialSend(const std::string& _action, const std::string& _receiver)
{
    ClientSideAnalytics::GetInstance().SocialSend(_action.c_str(), _receiver);
}

void HudMailboxCallbacks::SocialReceive(const std::string& _action, const std::string& _sender, int32_t _lives)
{
    // Only "life" is reported as a gift; every other action counts as a life request.
    ClientSideAnalytics::GetInstance().SocialReceive(_action == "life" ? Message::eType_Gift : Message::eType_LifeRequest,
                                                     _sender, _lives);
}

void HudMailboxCallbacks::SocialConsume(const std::string& _action, int32_t _lives)
{
    ClientSideAnalytics::GetInstance().SocialConsume(_action.c_str(), _lives);
}

// False means only that the sender could not be matched to a friend with a social id. An unknown
// gate, an open or full one, or a helper already recorded gives true with nothing changed, so true
// does not prove that help was added.
bool HudMailboxCallbacks::ReceiveGateHelp(const std::string& _from, const std::string& _gateId)
{
    // The sender is looked up by account id, but the gate's slots hold social ids, so FindFriend
    // does the translation. It writes to its arguments, hence the copy.
    std::string accountId = _from;
    std::string socialId;
    if (!FindFriend(accountId, socialId) || socialId.empty())
        return false;
    ProgressLogic& logic = ProgressLogic::GetInstance();
    GateProgress* gate = logic.FindGateProgress(Engine::String(_gateId.c_str()));
    const Engine::String helper(socialId.c_str());
    // The null test has to come first. The helper test keeps a repeated message from the same
    // friend from taking a second slot.
    if (gate == nullptr || gate->unlocked || gate->HasHelper(helper))
        return true;
    Engine::String* slot = nullptr;
    // Slots fill in order: with fbIdOne taken and fbIdTwo empty, the helper goes into fbIdTwo and
    // the search stops.
    for (Engine::String* id : {&gate->fbIdOne, &gate->fbIdTwo, &gate->fbIdThree}) {
        if (id->IsEmpty()) {
            slot = id;
            break;
        }
    }
    // Three helpers are all a gate keeps.
    if (slot == nullptr)
        return true;
    *slot = helper;
    // The count goes up together with the slot, and both are in place before the save below, which
    // comes ahead of the popup so that the help is kept even when no popup is cached.
    ++gate->usedFriends;
    logic.SavePlayer();
    auto info = std::make_unique<GotGateHelpScreen::Info>();
    // A plain pointer into the profile, not a copy. It must not outlive that profile, which is why
    // OnConnectionState makes the popup forget its entries.
    info->gate = gate;
    if (auto* gotHelp = Hud::GetInstance().GetCachedScreen<GotGateHelpScreen>())
        gotHelp->QueueInfo(std::move(info));
    return true;
}

} // namespace Kelvane::Fizzgrove
