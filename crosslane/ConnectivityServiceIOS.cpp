#include "crosslane/ConnectivityServiceIOS.h"

#include <cstdint>

namespace Kelvane::Crosslane_Legacy {

namespace {

// How often the interfaces are read for a change; the platform has no push.
constexpr std::chrono::milliseconds kPollInterval(500);

// The route to the internet: none, cellular (the platform's own status folds
// it into "reachable", so the flag is read here) or Wi-Fi and any other link.
ConnectionStatus ReadStatus(const Platform::Reachability& _reachability)
{
    std::uint32_t flags = 0;
    if (!_reachability.GetFlags(flags) || Platform::NetworkStatusForFlags(flags) == 0)
        return eConnectionNone;
    return (flags & Platform::kIsWWAN) != 0 ? eConnection3G : eConnectionWiFi;
}

} // namespace

ConnectivityServiceIOS::ConnectivityServiceIOS()
    : m_reachability(Platform::Reachability::ForInternetConnection())
    , m_lastPoll(std::chrono::steady_clock::now())
{
    // The notifier lives in the member, so it cannot outlive the service.
    m_reachability.StartNotifier([this](const Platform::Reachability&) { Refresh(); });
    Refresh();
}

ConnectionStatus ConnectivityServiceIOS::GetStatus()
{
    return ReadStatus(m_reachability);
}

void ConnectivityServiceIOS::Refresh()
{
    SetStatus(ReadStatus(m_reachability));
}

void ConnectivityServiceIOS::update(float)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPoll < kPollInterval)
        return;
    m_lastPoll = now;
    m_reachability.Poll();
}

} // namespace Kelvane::Crosslane_Legacy
