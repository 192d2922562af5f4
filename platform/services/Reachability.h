#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Kelvane::Platform {

// The system's reachability flags, as far as the status rules read them.
enum ReachabilityFlags : std::uint32_t
{
    kReachable = 2,
    kConnectionRequired = 4,
    kConnectionOnTraffic = 8,
    kInterventionRequired = 16,
    kConnectionOnDemand = 32,
    kIsLocalAddress = 0x10000,
    kIsDirect = 0x20000,
    kIsWWAN = 0x40000,
};

// 0 not reachable, 1 reachable (Wi-Fi or any other link).
std::int32_t NetworkStatusForFlags(std::uint32_t _flags);
std::int32_t LocalWiFiStatusForFlags(std::uint32_t _flags);

// Whether the internet (or the local link) can be reached, read from the
// system's network interfaces, or from the setting KELVANE_REACHABILITY ("none",
// "wifi" or "wwan") when it is set. One made for a host also needs the host's
// name to resolve; a name resolving only to loopback is reachable on its own.
class Reachability
{
public:
    static Reachability ForInternetConnection() { return Reachability(false, {}); }
    static Reachability ForLocalWiFi() { return Reachability(true, {}); }
    // Nothing unless the name is a well-formed host name (letters, digits and
    // '-' in dot-separated labels) or a numeric IPv4 or IPv6 address.
    static std::optional<Reachability> WithHostName(std::string_view _hostName);

    // Flags now; false when they cannot be read.
    bool GetFlags(std::uint32_t& _flags) const;
    std::int32_t CurrentReachabilityStatus() const;
    bool ConnectionRequired() const;

    // A copy has no notifier of its own running.
    Reachability(const Reachability& _other);
    Reachability& operator=(const Reachability& _other);
    ~Reachability() { StopNotifier(); }

    // The callback hears of every change that Poll finds while the notifier runs.
    bool StartNotifier(std::function<void(const Reachability&)> _onChange);
    void StopNotifier();
    void Poll();
    // Polls every running notifier. The app's frame loop calls it about once a
    // second, so changes reach their callbacks on the main thread by themselves.
    static void PollNotifiers();

private:
    Reachability(bool _localWiFi, std::string _hostName)
        : m_localWiFi(_localWiFi), m_hostName(std::move(_hostName)) {}

    bool m_localWiFi;
    std::string m_hostName;
    std::function<void(const Reachability&)> m_onChange;
    std::uint32_t m_lastFlags = 0;
};

} // namespace Kelvane::Platform
