#include "platform/services/Reachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace Kelvane::Platform {

namespace {

// The notifiers started and not stopped since; main thread only.
std::vector<Reachability*>& RunningNotifiers()
{
    static std::vector<Reachability*> s_running;
    return s_running;
}

// Reachable when some interface other than loopback is up and running with an
// address; a link-local IPv4 address (169.254/16) counts as a direct link.
bool ReadInterfacesNow(std::uint32_t& _flags)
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

// The interfaces' flags, read again only when the kernel has told of a change to a link or
// an address since the last read: reading them costs a netlink socket and a dump of every
// interface, and the notifiers and the connectivity service ask several times a second.
// Without the kernel's messages (no netlink socket), every call reads them.
class InterfaceWatch {
public:
    InterfaceWatch()
    {
        m_socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (m_socket < 0)
            return;
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
        if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_socket);
            m_socket = -1;
        }
    }
    ~InterfaceWatch()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    InterfaceWatch(const InterfaceWatch&) = delete;
    InterfaceWatch& operator=(const InterfaceWatch&) = delete;

    bool Read(std::uint32_t& _flags)
    {
        std::lock_guard guard(m_lock);
        // Messages are taken before the read, so that a change during it is seen next time.
        const bool changed = TakeMessages();
        if (m_known && !changed) {
            _flags = m_flags;
            return true;
        }
        m_known = false;
        if (!ReadInterfacesNow(_flags))
            return false;
        m_flags = _flags;
        m_known = m_socket >= 0;
        return true;
    }

private:
    // Whether the kernel told of any change since the last call; a lost message (a full
    // queue) or a broken socket counts as one.
    bool TakeMessages()
    {
        if (m_socket < 0)
            return true;
        bool changed = false;
        char buffer[8192];
        for (;;) {
            const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                changed = true;
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            return changed || got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }

    std::mutex m_lock;
    int m_socket = -1;
    bool m_known = false;
    std::uint32_t m_flags = 0;
};

bool ReadInterfaces(std::uint32_t& _flags)
{
    static InterfaceWatch s_watch;
    return s_watch.Read(_flags);
}

constexpr std::uint32_t kLoopbackFlags = kReachable | kIsLocalAddress | kIsDirect;

bool IsAsciiAlnum(char _c)
{
    return (_c >= 'a' && _c <= 'z') || (_c >= 'A' && _c <= 'Z') || (_c >= '0' && _c <= '9');
}

bool IsNumericAddress(const std::string& _name)
{
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, _name.c_str(), address) == 1 || inet_pton(AF_INET6, _name.c_str(), address) == 1;
}

std::string_view WithoutRootDot(std::string_view _name)
{
    if (!_name.empty() && _name.back() == '.')
        _name.remove_suffix(1);
    return _name;
}

// Dot-separated labels of 1 to 63 letters, digits and inner '-', at most 253
// characters in all. A last label of digits only is left to the numeric forms,
// so that the resolver's legacy shorthands ("10.1", "0x7f.1") never get through.
bool IsWellFormedHostName(std::string_view _name)
{
    _name = WithoutRootDot(_name);
    if (_name.empty() || _name.size() > 253)
        return false;
    std::string_view label;
    for (std::size_t start = 0;;) {
        const std::size_t end = _name.find('.', start);
        label = _name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-'
            || !std::all_of(label.begin(), label.end(), [](char c) { return IsAsciiAlnum(c) || c == '-'; }))
            return false;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return !std::all_of(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the name is the reserved name _domain or lies under it.
bool IsUnderDomain(std::string_view _name, std::string_view _domain)
{
    _name = WithoutRootDot(_name);
    if (_name.size() < _domain.size())
        return false;
    const std::string_view tail = _name.substr(_name.size() - _domain.size());
    const bool same = std::equal(tail.begin(), tail.end(), _domain.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
    });
    return same && (_name.size() == _domain.size() || _name[_name.size() - _domain.size() - 1] == '.');
}

bool IsLoopback(const sockaddr* _address)
{
    if (_address->sa_family == AF_INET) {
        sockaddr_in address;
        std::memcpy(&address, _address, sizeof address);
        return (ntohl(address.sin_addr.s_addr) >> 24) == 127;
    }
    sockaddr_in6 address;
    std::memcpy(&address, _address, sizeof address);
    return IN6_IS_ADDR_LOOPBACK(&address.sin6_addr);
}

// The interface flags for a host: reachable is cleared when the name does not
// resolve. Names under "invalid" never resolve and "localhost" names are
// loopback, both answered without the resolver as the reserved names ask.
std::uint32_t FlagsForHost(const std::string& _hostName, std::uint32_t _interfaceFlags)
{
    const std::uint32_t unresolved = _interfaceFlags & ~std::uint32_t(kReachable);
    if (IsUnderDomain(_hostName, "invalid"))
        return unresolved;
    if (IsUnderDomain(_hostName, "localhost"))
        return kLoopbackFlags;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = IsNumericAddress(_hostName) ? AI_NUMERICHOST : 0;
    addrinfo* results = nullptr;
    if (getaddrinfo(_hostName.c_str(), nullptr, &hints, &results) != 0 || results == nullptr)
        return unresolved;
    bool loopbackOnly = true;
    for (const addrinfo* entry = results; entry != nullptr; entry = entry->ai_next)
        loopbackOnly = loopbackOnly && (entry->ai_family == AF_INET || entry->ai_family == AF_INET6)
            && IsLoopback(entry->ai_addr);
    freeaddrinfo(results);
    return loopbackOnly ? kLoopbackFlags : _interfaceFlags;
}

} // namespace

std::optional<Reachability> Reachability::WithHostName(std::string_view _hostName)
{
    std::string name(_hostName);
    if (name.find('\0') != std::string::npos || (!IsNumericAddress(name) && !IsWellFormedHostName(name)))
        return std::nullopt;
    return Reachability(false, std::move(name));
}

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
    if (!ReadInterfaces(_flags))
        return false;
    if (!m_hostName.empty())
        _flags = FlagsForHost(m_hostName, _flags);
    return true;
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

Reachability::Reachability(const Reachability& _other)
    : m_localWiFi(_other.m_localWiFi), m_hostName(_other.m_hostName), m_lastFlags(_other.m_lastFlags)
{
}

Reachability& Reachability::operator=(const Reachability& _other)
{
    StopNotifier();
    m_localWiFi = _other.m_localWiFi;
    m_hostName = _other.m_hostName;
    m_lastFlags = _other.m_lastFlags;
    return *this;
}

bool Reachability::StartNotifier(std::function<void(const Reachability&)> _onChange)
{
    if (!GetFlags(m_lastFlags))
        return false;
    m_onChange = std::move(_onChange);
    if (std::find(RunningNotifiers().begin(), RunningNotifiers().end(), this) == RunningNotifiers().end())
        RunningNotifiers().push_back(this);
    return true;
}

void Reachability::StopNotifier()
{
    m_onChange = nullptr;
    std::erase(RunningNotifiers(), this);
}

void Reachability::PollNotifiers()
{
    // A callback may start or stop notifiers: each is polled only while it still runs.
    const std::vector<Reachability*> running = RunningNotifiers();
    for (Reachability* notifier : running) {
        if (std::find(RunningNotifiers().begin(), RunningNotifiers().end(), notifier) != RunningNotifiers().end())
            notifier->Poll();
    }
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
