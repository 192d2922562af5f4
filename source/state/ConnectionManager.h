#pragma once
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Crosslane_Legacy::Hivelet {
class SessionService;
}

namespace Kelvane::Fizzgrove {

// The player's sign-in state, asked by every social and online feature before
// it acts. One manager lives for the whole process. The sign-in road itself
// (social login, backend login, loading the user) sets the state through
// SetState once it exists.
class ConnectionManager {
public:
    enum eConnectionState : int32_t {
        eConnection_Unknown = -1,
        eConnection_Disconnected = 0,
        eConnection_Connecting = 1,
        eConnection_Connected = 3
    };

    static ConnectionManager& GetInstance();

    // Stores the state and emits onStateChanged, also when it does not change;
    // a change to signed in or signed out also emits onConnectionCompleted.
    void SetState(int32_t _state);
    // Starts a social sign-in; false when none was started. No social network
    // is built yet: nothing starts and the state stays.
    bool Connect();
    // Signs out: the friends are forgotten and the state becomes signed out. The
    // device's backend session stays, as no social sign-in replaced it.
    void Disconnect(bool _force);
    // The social network still holds the player's token; none without a social network.
    bool HasSocialToken() const { return false; }
    int32_t GetState() const { return m_state; }
    bool IsConnected() const { return m_state == eConnection_Connected; }
    bool IsSignedOut() const { return m_state == eConnection_Disconnected; }
    bool IsConnecting() const { return m_state == eConnection_Connecting; }
    // Signed in and the network kit reports a connection.
    bool IsOnlineAndConnected() const;
    // The session holds a non-empty access token.
    bool HasAccessToken() const;
    // The application's current session, handed over whenever it changes.
    // Emits onSessionChanged.
    void SetSession(const std::shared_ptr<Crosslane_Legacy::Hivelet::SessionService>& _session)
    {
        m_session = _session;
        onSessionChanged.Emit();
    }

    // Whether a backend is configured at all; without one no session ever comes, so
    // nothing waits for one.
    void SetBackendConfigured(bool _configured) { m_backendConfigured = _configured; }
    bool IsBackendConfigured() const { return m_backendConfigured; }

    Crosslane_Legacy::Signal1<int32_t> onStateChanged;
    // A new backend session was handed over (the title screen starts over on it).
    Crosslane_Legacy::Signal<> onSessionChanged;
    // The friend list arrived (1) or was forgotten (0).
    Crosslane_Legacy::Signal1<int32_t> onFriendsFetched;
    // (new state 3 or 0, friends-fetched value)
    Crosslane_Legacy::Signal2<int32_t, int32_t> onConnectionCompleted;

private:
    ConnectionManager() = default;

    std::shared_ptr<Crosslane_Legacy::Hivelet::SessionService> m_session;
    int32_t m_state = eConnection_Unknown;
    int32_t m_friendsFetched = 0;
    bool m_backendConfigured = true;
};

} // namespace Kelvane::Fizzgrove
