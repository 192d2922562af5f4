/*
 * Signs the player in through the social network and then the backend, and returns to a
 * device-only player on sign-out. Connect starts the social login; its answer starts the backend
 * login with the social token, and an account the backend does not know is added to the current
 * session's player. The user and friends are then loaded, and the loaded user makes the state
 * connected. Initialise has to run before Connect, because it finds the services and connects the
 * handlers. The steps follow one another through callbacks, sharing m_session, m_host and m_state.
 */
#include "source/state/ConnectionManager.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/Hivelet/AccessToken.h"
#include "crosslane/Hivelet/IdentityToSessionMigration.h"
#include "crosslane/Hivelet/NetworkCredentials.h"
#include "crosslane/Hivelet/SessionService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialService.h"
#include "crosslane/Social/SocialUser.h"
#include "engine/Application/Application.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/IO/PlatformFile.h"
#include "source/TQNUsers/Save/SaveFile.h"
#include "source/state/FriendListManager.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

using Crosslane_Legacy::ServiceManager;
using Crosslane_Legacy::SocialService;
using Crosslane_Legacy::Hivelet::NetworkCredentials;
using Crosslane_Legacy::Hivelet::SessionService;

// What the game asks of the social network at login.
const std::vector<std::string> kReadPermissions = {"user_friends", "user_birthday"};
// Where the save-file writer keeps the previous token.
constexpr const char* kRefreshTokenBackup = "refTok.json.bak";

// The result may be null when the service is not registered, so the callers check it.
template <typename T>
T* FindKitService()
{
    return ServiceManager::GetInstance()->GetService<T>();
}

void LogSignIn(const std::string& _text)
{
    Engine::LogInfo(("sign-in: " + _text).c_str());
}

// The token goes with the file's backup, which a later read would otherwise fall back to.
void DeleteRefreshToken()
{
    for (const char* path : {ConnectionManager::kRefreshTokenFile, kRefreshTokenBackup}) {
        if (Engine::Platform::File::Exists(path))
            Engine::Platform::File::Delete(path);
    }
}

} // namespace

ConnectionManager& ConnectionManager::GetInstance()
{
    static ConnectionManager s_manager;
    return s_manager;
}

std::string ConnectionManager::GetSocialAppId()
{
    const char* value = std::getenv("KELVANE_SOCIAL_APP_ID");
    // A std::string must not be built from the null that getenv returns for an unset variable.
    return value != nullptr ? value : "";
}

void ConnectionManager::Initialise()
{
    KELVANE_ASSERT(!m_initialised, "Fizzgrove/ConnectionManager");
    m_initialised = true;
    m_social = FindKitService<SocialService>();
    m_migration = FindKitService<Crosslane_Legacy::Hivelet::IdentityToSessionMigration>();
    // Without the social service there are no signals to connect, and Connect later returns false.
    if (m_social == nullptr)
        return;
    m_social->m_LoginResult.Connect({this, &ConnectionManager::OnSocialLoginFinished});
    m_social->m_CurrentUserLoaded.Connect({this, &ConnectionManager::OnSocialUserLoaded});
}

// Undoes Initialise, so that it can run again. The handlers are disconnected before the pointer is
// dropped. The state is set directly, not through SetState, so listeners hear nothing of the
// shutdown.
void ConnectionManager::Shutdown()
{
    if (m_social != nullptr) {
        m_social->m_LoginResult.Disconnect({this, &ConnectionManager::OnSocialLoginFinished});
        m_social->m_CurrentUserLoaded.Disconnect({this, &ConnectionManager::OnSocialUserLoaded});
    }
    m_social = nullptr;
    m_migration = nullptr;
    // A session answer that arrives later checks setSession and so installs nothing.
    m_host = {};
    m_pendingDeviceSession.reset();
    m_initialised = false;
    // The next run of the services starts undecided, as a new manager would.
    m_state = eConnection_Unknown;
    m_friendsFetched = 0;
    m_joinedPlayerId.clear();
}

// onStateChanged is emitted on every call, even for an unchanged state. onConnectionCompleted
// needs a real change into connected or disconnected: a second Disconnected in a row emits only
// the first signal. The state is stored before either, so a listener that asks for it gets the new
// one.
void ConnectionManager::SetState(int32_t _state)
{
    const int32_t previous = m_state;
    m_state = _state;
    onStateChanged.Emit(_state);
    if (_state != previous && (_state == eConnection_Connected || _state == eConnection_Disconnected))
        onConnectionCompleted.Emit(_state, m_friendsFetched);
}

// Returns true only when this call started a login; false also covers a login already made or
// under way.
bool ConnectionManager::Connect()
{
    // Without an application id there is no social network to log in to: nothing
    // starts and the state stays, so the screens do not wait for a sign-in.
    if (m_social == nullptr || !m_social->Initialise(0, {{"appId", GetSocialAppId()}})) {
        LogSignIn("no social network to sign in to");
        return false;
    }
    SetState(eConnection_Connecting);
    const int32_t social = m_social->GetState();
    if (social == SocialService::eLoggedIn || social == SocialService::eLoggingIn)
        return false;
    SetState(eConnection_Connecting);
    m_social->Login(kReadPermissions);
    return true;
}

void ConnectionManager::OnSocialLoginFinished(int32_t _result)
{
    if (_result != 0) {
        LogSignIn("the social login failed with code " + std::to_string(_result));
        // The full Disconnect is used, so the device's player is restored as well.
        Disconnect(false);
        return;
    }
    StartOstrelLoginFlow();
}

void ConnectionManager::StartOstrelLoginFlow()
{
    // An id left from an earlier sign-in would otherwise pass for a player joined in this one.
    m_joinedPlayerId.clear();
    // Without the migration service no backend login can answer: the sign-in ends here.
    if (m_social == nullptr || m_migration == nullptr) {
        LogSignIn("no backend identity service; the sign-in ends");
        SetState(eConnection_Disconnected);
        return;
    }
    // Shared, because the error answer may come after this function has returned and still needs
    // the credentials to add the account.
    auto credentials = std::make_shared<Crosslane_Legacy::Hivelet::NetworkCredentialsCpp>();
    credentials->Assign(zcs::NetworkCredentials(zcs::NetworkCredentials::FACEBOOK, m_social->GetAccessToken()));
    m_migration->LoginMigratableIdentity(
        *credentials,
        [this](std::shared_ptr<SessionService> _session) {
            // The host gets the new session before the user and friends are loaded. m_session
            // changes only here on success, so after NotFound it is still the earlier session,
            // whose player the account then joins.
            LogSignIn("the backend logged the social account in");
            if (m_host.setSession)
                m_host.setSession(_session);
            m_session = _session;
            LoadUserAndFriends();
        },
        [this, credentials](SessionService::ErrorCode _code) {
            if (_code == SessionService::NotFound) {
                LogSignIn("no backend player has the social account; it joins the device's player");
                AddNetworkToOstrelSession(credentials);
                return;
            }
            LogSignIn("the backend login failed with code " + std::to_string(_code));
            SetState(eConnection_Disconnected);
        });
}

void ConnectionManager::AddNetworkToOstrelSession(std::shared_ptr<NetworkCredentials> _credentials)
{
    if (!m_session || !_credentials) {
        LogSignIn("no backend session to add the social account to; the sign-in ends");
        SetState(eConnection_Disconnected);
        return;
    }
    // Read before the request, so the id recorded on success is that of the player asked to join,
    // even if m_session has changed by then.
    const std::string playerId = m_session->GetCurrentPlayer().GetId();
    m_session->GetCurrentPlayer().AddNetwork(
        *_credentials,
        [this, _credentials, playerId] {
            LogSignIn("the social account was added to the backend player");
            m_joinedPlayerId = playerId;
            // The device-only player is now the social account's: a sign-out registers anew.
            DeleteRefreshToken();
            LoadUserAndFriends();
        },
        [this, _credentials](Crosslane_Legacy::Hivelet::Player::ErrorCode _code) {
            LogSignIn("adding the social account failed with code " + std::to_string(_code));
            SetState(eConnection_Disconnected);
        });
}

// The two loads do not wait for each other. Only the user's answer decides the state; the friends
// may arrive before or after it, or not at all.
void ConnectionManager::LoadUserAndFriends()
{
    if (m_social != nullptr)
        m_social->LoadCurrentUser();
    FetchFriends();
}

// The one place that sets the connected state. A failure here goes through Disconnect, because the
// social login has already succeeded and has to be undone.
void ConnectionManager::OnSocialUserLoaded(int32_t _result, int32_t /*_ignored*/)
{
    if (_result != 0) {
        LogSignIn("the social user could not be loaded");
        Disconnect(false);
        return;
    }
    SetState(eConnection_Connected);
}

std::shared_ptr<Crosslane_Legacy::SocialUser> ConnectionManager::GetSocialUser() const
{
    // Null until the sign-in is complete, even if the social service already has a user.
    return IsConnected() && m_social != nullptr ? m_social->GetCurrentUser() : nullptr;
}

void ConnectionManager::FetchFriends()
{
    Engine::Application* application = Engine::Application::s_current;
    FriendListManager* friends = application != nullptr ? application->GetComponent<FriendListManager>() : nullptr;
    if (friends == nullptr)
        return;
    friends->FetchFriendList(
        [this](const FriendListManager::FriendMap&) {
            // Set before the signal, and later passed on by SetState: onConnectionCompleted
            // carries 1 only if the friends came before the user. A failed fetch leaves the value
            // as it was.
            m_friendsFetched = 1;
            onFriendsFetched.Emit(1);
        },
        [] {});
}

// The parameter has no effect. The friends flag is cleared before SetState, so
// onConnectionCompleted reports 0 with the disconnected state.
void ConnectionManager::Disconnect(bool /*_force*/)
{
    if (m_social != nullptr)
        m_social->Logout();
    RestoreDeviceSession();
    m_joinedPlayerId.clear();
    m_friendsFetched = 0;
    onFriendsFetched.Emit(0);
    SetState(eConnection_Disconnected);
}

// Puts a device-only player back: from the stored refresh token if it can be read and is not
// empty, otherwise by registering a new one. Without both host functions, or without a session
// from the host, nothing changes.
void ConnectionManager::RestoreDeviceSession()
{
    if (!m_host.createSession || !m_host.setSession)
        return;
    const SessionPtr session = m_host.createSession();
    if (!session)
        return;
    // The answers hold the session weakly: it must not keep itself alive.
    const std::weak_ptr<SessionService> weak = session;
    // The host function is checked again because Shutdown may have cleared m_host while the
    // request was under way.
    const auto install = [this, weak] {
        if (const SessionPtr installed = weak.lock(); installed && m_host.setSession)
            m_host.setSession(installed);
    };
    std::string token;
    if (Engine::Platform::File::Exists(kRefreshTokenFile) && SaveFile::ReadEncryptedFile(kRefreshTokenFile, token)
        && !token.empty()) {
        // A failed restore is only logged; it does not go on to register a new player.
        session->Restore(token, install, [](SessionService::ErrorCode _code) {
            LogSignIn("restoring the device player failed with code " + std::to_string(_code));
        });
    } else {
        session->RegisterPlayer(
            [install, weak] {
                const SessionPtr registered = weak.lock();
                if (!registered)
                    return;
                // The session is installed before the token is written, so a failed write does not
                // cost the player this session. With the token stored, the next restore finds the
                // same player.
                install();
                if (!SaveFile::WriteEncryptedFile(kRefreshTokenFile, registered->GetRefreshToken()))
                    Engine::LogError("refTok.json: the refresh token could not be written");
            },
            [](SessionService::ErrorCode _code) {
                LogSignIn("registering a device player failed with code " + std::to_string(_code));
            });
    }
    // This keeps the session alive until its answer comes, as the callbacks hold it only weakly.
    // During the calls above the local pointer does so, which covers an answer given at once.
    m_pendingDeviceSession = session;
}

bool ConnectionManager::IsOnlineAndConnected() const
{
    // A missing connectivity service counts as offline.
    const auto* connectivity = FindKitService<Crosslane_Legacy::ConnectivityService>();
    return connectivity && connectivity->IsConnected() && IsConnected();
}

bool ConnectionManager::HasAccessToken() const
{
    return m_session && !m_session->GetAccessToken().GetToken().empty();
}

} // namespace Kelvane::Fizzgrove
