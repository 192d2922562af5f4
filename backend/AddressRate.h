#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace backend {

// A rate for requests that come without a token: each address may send a burst, then one
// request every interval (a token bucket). Thread-safe; it remembers a bounded number of
// addresses, forgetting the one idle longest, which then starts with a full burst again.
class AddressRate {
public:
    AddressRate(int _burst, std::chrono::milliseconds _interval, std::size_t _addresses);

    // Counts a request of the address; false when the address has used up its rate.
    bool take(const std::string& _address);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point updated;
    };

    const int m_burst;
    const std::chrono::milliseconds m_interval;
    const std::size_t m_addresses;
    std::mutex m_mutex;
    std::map<std::string, Bucket> m_buckets;
};

} // namespace backend
