#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Signal.h"

#include <cstdint>

namespace Kelvane::Crosslane_Legacy {

// Link quality, from none to Wi-Fi; the order is what the comparisons rely on.
enum ConnectionStatus : std::int32_t
{
    eConnectionNone = 0,
    eConnectionUnknown = 1,
    eConnection2G = 2,
    eConnection3G = 3,
    eConnection4G = 4,
    eConnectionWiFi = 5,
};

// Whether the device can reach the internet, and the news when that changes.
// The status is stored by Refresh (a platform variant reads the platform) and
// the change signal fires only when it differs from the one reported last.
class ConnectivityService : public Service {
    KELVANE_SERVICE(ConnectivityService, Service)

public:
    // Fires (previous, new) when the stored status changes.
    Signal2<ConnectionStatus, ConnectionStatus> onStatusChanged;

    // The live status, asked from the platform now.
    virtual ConnectionStatus GetStatus() = 0;
    // Reads the platform and stores the status.
    virtual void Refresh() = 0;

    // The stored status is a real link (2G to Wi-Fi), not none or unknown.
    bool IsConnected() const { return m_status > eConnectionUnknown; }
    // The live status is at least the minimum.
    bool HasMinimumConnection() { return IsStatusSufficient(GetStatus()); }
    bool IsStatusSufficient(ConnectionStatus _status) const { return _status >= m_minimumStatus; }
    void SetMinimumStatus(ConnectionStatus _status) { m_minimumStatus = _status; }
    // Stores the status and, when it differs from the one reported last, fires
    // onStatusChanged with (reported, new).
    void SetStatus(ConnectionStatus _status);

private:
    ConnectionStatus m_status = eConnectionUnknown;
    ConnectionStatus m_reportedStatus = eConnectionUnknown;
    ConnectionStatus m_minimumStatus = eConnection3G;
};

} // namespace Kelvane::Crosslane_Legacy
