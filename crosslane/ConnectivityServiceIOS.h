#pragma once
#include "crosslane/ConnectivityService.h"
#include "platform/services/Reachability.h"

#include <chrono>

namespace Kelvane::Crosslane_Legacy {

// The connectivity service over the platform's reachability of the internet:
// Wi-Fi or any other direct link is 5, a cellular route 3, nothing 0. The
// platform's change notifier is polled from update, at most every half second,
// so changes are heard on the main thread. Constructing it stores the first
// status without telling anyone: listeners connect afterwards.
class ConnectivityServiceIOS : public ConnectivityService {
    KELVANE_SERVICE(ConnectivityServiceIOS, ConnectivityService)

public:
    ConnectivityServiceIOS();

    ConnectionStatus GetStatus() override;
    void Refresh() override;
    void update(float _frameTimeMs) override;

private:
    Platform::Reachability m_reachability;
    std::chrono::steady_clock::time_point m_lastPoll;
};

} // namespace Kelvane::Crosslane_Legacy
