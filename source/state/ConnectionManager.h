#pragma once
#include "engine/Signals/Signal.h"
#include "engine/Signals/SignalListener.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Kelvane::Crosslane_Legacy {
class SocialService;
class SocialUser;
namespace Hivelet {
class IdentityToSessionMigration;
class NetworkCredentials;
class SessionService;
} // namespace Hivelet
} // namespace Kelvane::Crosslane_Legacy

namespace Kelvane::Fizzgrove {

// The player's sign-in state, asked by every social and online feature before
// it acts, and the driver of the sign-in road: social login, backend login with
// the social token (adding the network to the device's player when no player
// has it yet), the social user and the friends; signing out puts a device-only
// backend session back. One manager lives for the whole process; it reaches the
// kit's services between Initialise and Shutdown, which the application calls
// around each run of its services. Kit answers arrive on the main thread.
class ConnectionManager : public Crosslane_Legacy::SignalListener {
public:
    using SessionPtr = std::shared_ptr<Crosslane_Legacy::Hivelet::SessionService>;

    enum eConnectionState : int32_t {
        eConnection_Unknown = -1,
        eConnection_Disconnected = 0,
        eConnection_Connecting = 1,
        eConnection_Connected = 3
    };

    // What the manager needs of the application above it, set at start-up.
    struct SessionHost {
        // Makes the session the application's current one (the manager hears it back
        // through SetSession).
        std::function<void(const SessionPtr&)> setSession;
        // A new session service that has not started any session yet.
        std::function<SessionPtr()> createSession;
    };

    // The file of the device-only player's refresh token (scrambled save-file format).
    static constexpr const char* kRefreshTokenFile = "refTok.json";

    static ConnectionManager& GetInstance();

    // The social network's application id: the setting KELVANE_SOCIAL_APP_ID; empty
    // means the game has no social network.
    static std::string GetSocialAppId();

    // Finds the kit's social and identity services and listens to the social
    // network; once per run of the services (a second call is a programming error).
    void Initialise();
    // Lets go of the kit's services before they are destroyed.
    void Shutdown();
    bool IsInitialised() const { return m_initialised; }
    void SetSessionHost(SessionHost _host) { m_host = std::move(_host); }

    // Stores the state and emits onStateChanged, also when it does not change;
    // a change to signed in or signed out also emits onConnectionCompleted.
    void SetState(int32_t _state);
    // Starts a social sign-in; false when the social network is logging in or
    // logged in already (the state is then 1 and nothing more starts).
    bool Connect();
    // Signs out of the social network, puts the device player's session back
    // (restored from the refresh-token file, else a newly registered player) and
    // reports the friends forgotten and the state 0 at once, without waiting
    // for the backend. The flag does not change what it does.
    void Disconnect(bool _force);
    // The backend login with the social token; error 1 (no player has the
    // social account) adds the network to the current player instead.
    void StartOstrelLoginFlow();
    void AddNetworkToOstrelSession(std::shared_ptr<Crosslane_Legacy::Hivelet::NetworkCredentials> _credentials);
    // Asks the friend list for the friends; success sets the friends-fetched value.
    void FetchFriends();

    int32_t GetState() const { return m_state; }
    int32_t GetFriendsFetched() const { return m_friendsFetched; }
    bool IsConnected() const { return m_state == eConnection_Connected; }
    bool IsSignedOut() const { return m_state == eConnection_Disconnected; }
    bool IsConnecting() const { return m_state == eConnection_Connecting; }
    // Signed in and the network kit reports a connection.
    bool IsOnlineAndConnected() const;
    // The session holds a non-empty access token.
    bool HasAccessToken() const;
    // The application's current session, handed over whenever it changes, the
    // device-only one a sign-out puts in place too: a later social login then adds
    // the network to the player the game plays, not to the signed-out one.
    // Emits onSessionChanged.
    void SetSession(const SessionPtr& _session)
    {
        m_session = _session;
        onSessionChanged.Emit();
    }
    const SessionPtr& GetSession() const { return m_session; }
    // The backend player this sign-in added the social account to (the device's own
    // player), or empty when the backend logged the account in to a player it already had.
    const std::string& GetJoinedPlayerId() const { return m_joinedPlayerId; }
    // The signed-in social network user; null unless connected.
    std::shared_ptr<Crosslane_Legacy::SocialUser> GetSocialUser() const;

    // Whether a backend is configured at all; without one no session ever comes, so
    // nothing waits for one.
    void SetBackendConfigured(bool _configured) { m_backendConfigured = _configured; }
    bool IsBackendConfigured() const { return m_backendConfigured; }
    // The backend's address, empty when none is configured: the game's own pages are served there.
    void SetBackendAddress(std::string _address) { m_backendAddress = std::move(_address); }
    const std::string& GetBackendAddress() const { return m_backendAddress; }

    Crosslane_Legacy::Signal1<int32_t> onStateChanged;
    // A new backend session was handed over (the title screen starts over on it).
    Crosslane_Legacy::Signal<> onSessionChanged;
    // The friend list arrived (1) or was forgotten (0).
    Crosslane_Legacy::Signal1<int32_t> onFriendsFetched;
    // (new state 3 or 0, friends-fetched value)
    Crosslane_Legacy::Signal2<int32_t, int32_t> onConnectionCompleted;

private:
    ConnectionManager() = default;

    void OnSocialLoginFinished(int32_t _result);
    void OnSocialUserLoaded(int32_t _result, int32_t _ignored);
    // A backend login or an added network succeeded: the user and the friends load.
    void LoadUserAndFriends();
    // Restores the device player of the refresh-token file, else registers a new one.
    void RestoreDeviceSession();

    Crosslane_Legacy::Hivelet::IdentityToSessionMigration* m_migration = nullptr;
    SessionPtr m_session;
    // The device session a sign-out started, kept until its answer installs it.
    SessionPtr m_pendingDeviceSession;
    Crosslane_Legacy::SocialService* m_social = nullptr;
    SessionHost m_host;
    bool m_initialised = false;
    int32_t m_state = eConnection_Unknown;
    int32_t m_friendsFetched = 0;
    bool m_backendConfigured = true;
    std::string m_backendAddress;
    std::string m_joinedPlayerId;
};

} // namespace Kelvane::Fizzgrove
