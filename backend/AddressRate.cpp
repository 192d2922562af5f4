/*
 * Refills buckets without a timer: each take() first credits the time since that address's last
 * call, then tries to spend one token.
 */
#include "backend/AddressRate.h"

#include <algorithm>

namespace backend {

AddressRate::AddressRate(int _burst, std::chrono::milliseconds _interval, std::size_t _addresses)
    : m_burst(_burst), m_interval(_interval), m_addresses(_addresses)
{
}

bool AddressRate::take(const std::string& _address)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_mutex);
    auto found = m_buckets.find(_address);
    if (found == m_buckets.end()) {
        if (m_buckets.size() >= m_addresses) {
            const auto idlest = std::min_element(m_buckets.begin(), m_buckets.end(), [](const auto& _a, const auto& _b) {
                return _a.second.updated < _b.second.updated;
            });
            // Making room before the insert keeps the map within its limit.
            m_buckets.erase(idlest);
        }
        found = m_buckets.emplace(_address, Bucket{double(m_burst), now}).first;
    }
    Bucket& bucket = found->second;
    // A fraction of a token counts: 250 ms at an interval of 1000 ms earns 0.25.
    const double earned = std::chrono::duration<double>(now - bucket.updated) / m_interval;
    bucket.tokens = std::min(double(m_burst), bucket.tokens + earned);
    // Refused calls move the time too, but lose nothing, as their earnings stay in tokens.
    bucket.updated = now;
    if (bucket.tokens < 1.0)
        return false;
    bucket.tokens -= 1.0;
    return true;
}

} // namespace backend
