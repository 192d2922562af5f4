#pragma once
#include "crosslane/Util/Signal.h"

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

    // Stores the state and emits onStateChanged, also when it does not change.
    void SetState(int32_t _state);
    int32_t GetState() const { return m_state; }
    bool IsConnected() const { return m_state == eConnection_Connected; }
    bool IsSignedOut() const { return m_state == eConnection_Disconnected; }
    bool IsConnecting() const { return m_state == eConnection_Connecting; }
    // Signed in and the network kit reports a connection.
    bool IsOnlineAndConnected() const;
    // The session holds a non-empty access token.
    bool HasAccessToken() const;
    // The application's current session, handed over whenever it changes.
    void SetSession(const std::shared_ptr<Crosslane_Legacy::Hivelet::SessionService>& _session)
    {
        m_session = _session;
    }

    Crosslane_Legacy::Signal1<int32_t> onStateChanged;

private:
    ConnectionManager() = default;

    std::shared_ptr<Crosslane_Legacy::Hivelet::SessionService> m_session;
    int32_t m_state = eConnection_Unknown;
};

} // namespace Kelvane::Fizzgrove
