#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

namespace zcs::ads {

// The counters of one network and ad kind.
struct SdkMetrics {
    int64_t configReceivedAt = 0; // seconds since 1970; 0: never
    int64_t firstRequestAt = 0;   // uptime ms; 0: none
    int64_t firstReadyAt = 0;     // uptime ms; 0: none
    int64_t readyMin = 0;
    int64_t readyMax = 0;
    int64_t readyAvg = 0;
    int64_t failMin = 0;
    int64_t failMax = 0;
    int64_t failAvg = 0;
    uint16_t requests = 0; // each wraps at 65,536
    uint16_t ready = 0;
    uint16_t errors = 0;
    uint16_t impressions = 0;
    std::set<std::string> errorTypes; // "code[message]"
};

// Counts per ad network and ad kind how many ads were requested, became ready, failed and were
// shown and how long loads took, and reports everything as "ads_sdk_metrics" events when asked.
// A report does not reset the counts: each carries the totals since the metrics were made.
// Host thread only.
class AdsMetrics {
public:
    AdsMetrics();

    void configReceived(const std::string& _network, const std::string& _kind);
    void adRequested(const std::string& _network, const std::string& _kind);
    void adReady(const std::string& _network, int64_t _loadTimeMs, const std::string& _kind);
    void adFailed(const std::string& _network, int64_t _loadTimeMs, int32_t _code, const std::string& _message,
                  const std::string& _kind);
    void adShown(const std::string& _network, const std::string& _kind);
    // One event per network and kind.
    void report() const;

    // The record of the pair, or null when nothing was counted for it.
    const SdkMetrics* find(const std::string& _network, const std::string& _kind) const;

private:
    SdkMetrics& record(const std::string& _network, const std::string& _kind);

    std::unordered_map<std::string, std::unordered_map<std::string, SdkMetrics>> m_networks;
};

} // namespace zcs::ads
