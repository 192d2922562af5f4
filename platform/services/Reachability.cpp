#include "platform/services/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace Kelvane::Platform {

namespace {

// Reachable when some interface other than loopback is up and running with an
// address; a link-local IPv4 address (169.254/16) counts as a direct link.
bool ReadInterfaces(std::uint32_t& _flags)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    _flags = 0;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_LOOPBACK) != 0
            || (entry->ifa_flags & (IFF_UP | IFF_RUNNING)) != (IFF_UP | IFF_RUNNING))
            continue;
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;
        _flags |= kReachable;
        if (family == AF_INET) {
            sockaddr_in address;
            std::memcpy(&address, entry->ifa_addr, sizeof address);
            if ((ntohl(address.sin_addr.s_addr) & 0xFFFF0000u) == 0xA9FE0000u)
                _flags |= kIsDirect;
        }
    }
    freeifaddrs(list);
    return true;
}

} // namespace

std::int32_t NetworkStatusForFlags(std::uint32_t _flags)
{
    if ((_flags & kReachable) == 0)
        return 0;
    std::int32_t status = (_flags & kConnectionRequired) == 0 ? 1 : 0;
    if ((_flags & (kConnectionOnDemand | kConnectionOnTraffic)) != 0)
        status = ((_flags & kInterventionRequired) == 0 || status == 1) ? 1 : 0;
    if ((_flags & kIsWWAN) != 0)
        status = 1;
    return status;
}

std::int32_t LocalWiFiStatusForFlags(std::uint32_t _flags)
{
    return (_flags & kReachable) != 0 && (_flags & kIsDirect) != 0 ? 1 : 0;
}

bool Reachability::GetFlags(std::uint32_t& _flags) const
{
    if (const char* setting = std::getenv("KELVANE_REACHABILITY")) {
        const std::string value(setting);
        _flags = value == "wifi" ? kReachable | kIsDirect : value == "wwan" ? kReachable | kIsWWAN : 0;
        return true;
    }
    return ReadInterfaces(_flags);
}

std::int32_t Reachability::CurrentReachabilityStatus() const
{
    std::uint32_t flags = 0;
    if (!GetFlags(flags))
        return 0;
    return m_localWiFi ? LocalWiFiStatusForFlags(flags) : NetworkStatusForFlags(flags);
}

bool Reachability::ConnectionRequired() const
{
    std::uint32_t flags = 0;
    return GetFlags(flags) && (flags & kConnectionRequired) != 0;
}

bool Reachability::StartNotifier(std::function<void(const Reachability&)> _onChange)
{
    if (!GetFlags(m_lastFlags))
        return false;
    m_onChange = std::move(_onChange);
    return true;
}

void Reachability::StopNotifier()
{
    m_onChange = nullptr;
}

void Reachability::Poll()
{
    std::uint32_t flags = 0;
    if (!m_onChange || !GetFlags(flags) || flags == m_lastFlags)
        return;
    m_lastFlags = flags;
    m_onChange(*this);
}

} // namespace Kelvane::Platform
