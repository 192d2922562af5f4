/*
 * Drives the social sign-in as a chain of signals. SignIn starts a connection and holds back
 * touches, OnConnectionCompleted moves on to the online profile, and the profile's cloud signals
 * or the time-out end the wait. Progress goes out through SetState. The cloud listeners last for
 * one sync, while the gold listener stays until the next switch of profile, because its reward
 * waits for a stored cloud copy.
 */
#include "source/state/SignInFlow.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/Hivelet/Mailbox.h"
#include "crosslane/Hivelet/SessionService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialService.h"
#include "engine/Application/Application.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "engine/Scenegraph/Window.h"
#include "source/state/ConnectionManager.h"
#include "source/state/ISignInProfile.h"
#include "source/state/LocalDataStore.h"
#include "source/state/RemoteSettingAt.h"
#include "source/state/SystemViews.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

namespace {

// The sign-in reward when the remote settings name none.
constexpr int32_t kDefaultSignInGold = 10;

// The service manager must exist before this is called; callers test the returned service for
// null.
template <typename T>
T* FindService()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<T>();
}

// A connectivity service that is not registered counts as offline.
bool SignInOnline()
{
    const auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    return connectivity != nullptr && connectivity->IsConnected();
}

// Touches are held back while a sign-in runs: the screens show its progress.
void SetWindowInput(bool _enabled)
{
    if (Engine::Window* window = Engine::Window::s_instance)
        window->SetInputEnabled(_enabled);
}

} // namespace

// "incentivisation"."signInGold": a number (or a boolean) gives the amount, a
// negative one nothing; anything else the default.
int32_t SignInFlow::GetSignInGoldAmount()
{
    const Json::Value& value = RemoteSettingAt({"incentivisation", "signInGold"});
    // true gives 1 and false gives 0.
    if (value.isBool())
        return value.asBool() ? 1 : 0;
    if (!value.isNumeric())
        return kDefaultSignInGold;
    // Fractions are cut off, so 12.9 gives 12 and 0.5 gives 0. The upper limit is applied before
    // the cast, because casting a double beyond the int32_t range is undefined.
    const double amount = value.asDouble();
    if (amount <= 0.0)
        return 0;
    return amount >= double(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(amount);
}

SignInFlow::SignInFlow()
{
    m_timer.GetExpiryChannel().AddListener(this, &SignInFlow::OnTimerExpired);
}

// The connection manager is shared and can outlive this object, so its signal must not keep a
// pointer to it.
SignInFlow::~SignInFlow()
{
    m_timer.GetExpiryChannel().RemoveListener(this, &SignInFlow::OnTimerExpired);
    ConnectionManager::GetInstance().onConnectionCompleted.Disconnect({this, &SignInFlow::OnConnectionCompleted});
}

void (*SignInFlow::s_inGameChanged)(bool) = nullptr;

// Does nothing until a handler has been set.
void SignInFlow::SetInGame(bool _inGame)
{
    if (s_inGameChanged != nullptr)
        s_inGameChanged(_inGame);
}

SignInFlow* SignInFlow::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<SignInFlow>() : nullptr;
}

// Stored before the signal, so a listener that reads the state sees the new one.
void SignInFlow::SetState(int32_t _state)
{
    m_state = _state;
    onStateChanged.Emit(_state);
}

void SignInFlow::ListenToConnectionManager()
{
    // Connecting twice is refused by the signal itself.
    ConnectionManager::GetInstance().onConnectionCompleted.Connect({this, &SignInFlow::OnConnectionCompleted});
}

// Connects only when an access token is already there. Unlike SignIn it leaves touches on and
// reports no failure to start.
void SignInFlow::AutoSignIn()
{
    ListenToConnectionManager();
    const auto* social = FindService<Crosslane_Legacy::SocialService>();
    if (social != nullptr && !social->GetAccessToken().empty())
        ConnectionManager::GetInstance().Connect();
}

void SignInFlow::SignIn()
{
    ListenToConnectionManager();
    TrySignIn();
}

// Being offline skips Connect altogether. Touches are held back only once Connect has accepted;
// the time-out, a disconnection or the cloud result gives them back.
void SignInFlow::TrySignIn()
{
    if (SignInOnline() && ConnectionManager::GetInstance().Connect()) {
        SetWindowInput(false);
        return;
    }
    SetState(eSignIn_NoConnection);
}

// Unforced, being offline reports no connection, and being online but not connected returns
// without a state change. Forced, both tests are passed over and the sign-out goes through.
void SignInFlow::Logout(bool _force)
{
    const bool online = SignInOnline();
    if (!online && !_force) {
        SetState(eSignIn_NoConnection);
        return;
    }
    ConnectionManager& connection = ConnectionManager::GetInstance();
    if (!connection.IsConnected() && !_force)
        return;
    // Changes the flag in memory only; the disconnected branch of OnConnectionCompleted is what
    // saves it to the file.
    LocalDataStore::GetInstance().SetWasSignedInToSocial(false);
    // A cloud round still running finishes for the profile, not for the sign-in.
    StopListeningForCloudSync();
    connection.Disconnect(_force);
    SetState(eSignIn_SignedOut);
}

void SignInFlow::Update()
{
    // A system view over the game (the social network's login) holds the time-out.
    if (IsSystemViewOnTop())
        return;
    m_timer.Update(Engine::GetFrameDelta());
}

// The cloud listeners are left connected, so an answer that comes after the time-out can still
// move the state to complete or failed.
void SignInFlow::OnTimerExpired()
{
    SetWindowInput(true);
    SetState(eSignIn_TimedOut);
}

void SignInFlow::OnConnectionCompleted(int32_t _connectionState, int32_t /*_friendsFetched*/)
{
    if (_connectionState == ConnectionManager::eConnection_Connected) {
        SwitchToOnlineProfile();
        return;
    }
    // States other than connected and disconnected are ignored here and leave the sign-in waiting.
    if (_connectionState != ConnectionManager::eConnection_Disconnected)
        return;
    SetWindowInput(true);
    LocalDataStore& store = LocalDataStore::GetInstance();
    store.SetWasSignedInToSocial(false);
    store.Save();
    if (auto* mailbox = FindService<Crosslane_Legacy::Hivelet::Mailbox>())
        mailbox->DestroyIfInitialised();
    StopListeningForCloudSync();
    SetState(eSignIn_SignedOut);
}

void SignInFlow::SwitchToOnlineProfile()
{
    SetState(eSignIn_Syncing);
    const auto& session = ConnectionManager::GetInstance().GetSession();
    if (m_profile == nullptr || !session)
        return;
    // Listeners of an earlier round go before the profile is switched, so signals raised during
    // the switch are not taken for this account.
    StopListeningForSignInGold();
    StopListeningForCloudSync();
    const std::string accountId = session->GetCurrentPlayer().GetId();
    Engine::LogInfo(("sign-in: signed in as backend player " + accountId).c_str());
    const std::string& joined = ConnectionManager::GetInstance().GetJoinedPlayerId();
    // The second argument is true only when a joined player id exists and equals this account's
    // id; an empty one never matches.
    m_profile->SwitchToOnlineProfile(accountId, !joined.empty() && joined == accountId);
    ListenForSignInGold();
    LocalDataStore& store = LocalDataStore::GetInstance();
    store.SetWasSignedInToSocial(true);
    store.Save();
    // Connected before the request, so that even an answer given at once is heard.
    m_profile->GetCloudLoaded().Connect({this, &SignInFlow::OnCloudSyncLoaded});
    m_profile->GetCloudLoadFailed().Connect({this, &SignInFlow::OnCloudSyncFailed});
    m_profile->RequestCloudSync();
    if (auto* mailbox = FindService<Crosslane_Legacy::Hivelet::Mailbox>())
        mailbox->InitialiseIfNeeded();
}

// Both outcomes call this first, so one sync ends the sign-in once and later cloud loads do not
// change its state.
void SignInFlow::StopListeningForCloudSync()
{
    if (m_profile == nullptr)
        return;
    m_profile->GetCloudLoaded().Disconnect({this, &SignInFlow::OnCloudSyncLoaded});
    m_profile->GetCloudLoadFailed().Disconnect({this, &SignInFlow::OnCloudSyncFailed});
}

void SignInFlow::OnCloudSyncLoaded()
{
    StopListeningForCloudSync();
    SetWindowInput(true);
    SetState(eSignIn_Complete);
}

void SignInFlow::OnCloudSyncFailed(int32_t _code)
{
    StopListeningForCloudSync();
    SetWindowInput(true);
    // Code 1: no cloud copy yet, the profile's own data became the first one.
    SetState(_code == 1 ? eSignIn_Complete : eSignIn_SyncFailed);
}

// Waits for the signal that the cloud copy was stored, not for the sign-in itself.
void SignInFlow::ListenForSignInGold()
{
    if (m_profile != nullptr)
        m_profile->GetCloudStored().Connect({this, &SignInFlow::GrantSignInGold});
}

void SignInFlow::StopListeningForSignInGold()
{
    if (m_profile != nullptr)
        m_profile->GetCloudStored().Disconnect({this, &SignInFlow::GrantSignInGold});
}

void SignInFlow::SaveProfile()
{
    if (m_profile != nullptr)
        m_profile->SavePlayer();
}

// Runs after every cloud store while connected, so the profile's flag is what limits the reward to
// one payment. It is set before the save, so a store that follows from that save finds it and
// returns. An amount of 0 sets it as well: raising the remote setting later pays nothing to this
// profile.
void SignInFlow::GrantSignInGold()
{
    if (m_profile == nullptr || m_profile->IsConnectedToFacebook())
        return;
    const int32_t amount = GetSignInGoldAmount();
    m_profile->SetConnectedToFacebook(true);
    if (amount != 0)
        m_profile->AddTokens("social_signin_reward", amount);
    // One save covers both the flag and the tokens.
    m_profile->SavePlayer();
}

} // namespace Kelvane::Fizzgrove
