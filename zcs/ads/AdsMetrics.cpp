/*
 * Keeps one record of counters per pair of network and kind, in a map of maps. The event methods
 * fetch it through record(), which makes it on first use, then raise a count; ready and failed
 * loads also feed their load time to addSample. find and report only read. A timestamp of 0 means
 * not yet set, so the first event of its sort fills it and later ones leave it alone.
 */
#include "zcs/ads/AdsMetrics.h"

#include "tarnel/modules/lang/Analytics.h"
#include "tarnel/modules/lang/Time.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

namespace zcs::ads {

namespace {

// min, max and the running average of the samples; n counts them (0 after a wrap).
void addSample(int64_t& _min, int64_t& _max, int64_t& _avg, int64_t _sample, uint16_t _n)
{
    _max = std::max(_max, _sample);
    // Records start with a minimum of 0, so 0 counts as unset here; without the test, no positive
    // sample could ever replace it.
    _min = _min == 0 ? _sample : std::min(_min, _sample);
    // Callers raise their count first, so _n includes this sample and is 0 only after the 16-bit
    // count wraps; the average then starts over instead of dividing by zero. In whole numbers, an
    // average of 100 and a second sample of 200 give 100 + 100 - 50 = 150.
    if (_avg == 0 || _n == 0)
        _avg = _sample;
    else
        _avg = _avg + _sample / _n - _avg / _n;
}

// Milliseconds as seconds with one decimal: 1234 is "1.2".
std::string seconds(int64_t _milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(_milliseconds) * 0.001);
    return text;
}

} // namespace

AdsMetrics::AdsMetrics()
{
    m_networks.max_load_factor(1.0f);
}

SdkMetrics& AdsMetrics::record(const std::string& _network, const std::string& _kind)
{
    auto [kinds, added] = m_networks.try_emplace(_network);
    if (added)
        kinds->second.max_load_factor(1.0f);
    return kinds->second[_kind];
}

const SdkMetrics* AdsMetrics::find(const std::string& _network, const std::string& _kind) const
{
    // Uses find and not operator[], because an empty record added by a query would go out in
    // report as an event of zeros.
    auto kinds = m_networks.find(_network);
    if (kinds == m_networks.end())
        return nullptr;
    auto found = kinds->second.find(_kind);
    return found == kinds->second.end() ? nullptr : &found->second;
}

void AdsMetrics::configReceived(const std::string& _network, const std::string& _kind)
{
    SdkMetrics& metrics = record(_network, _kind);
    if (metrics.configReceivedAt == 0)
        metrics.configReceivedAt = static_cast<int64_t>(std::time(nullptr));
}

void AdsMetrics::adRequested(const std::string& _network, const std::string& _kind)
{
    SdkMetrics& metrics = record(_network, _kind);
    if (metrics.firstRequestAt == 0)
        metrics.firstRequestAt = lang::uptimeMillis();
    ++metrics.requests;
}

void AdsMetrics::adReady(const std::string& _network, int64_t _loadTimeMs, const std::string& _kind)
{
    SdkMetrics& metrics = record(_network, _kind);
    ++metrics.ready;
    if (metrics.firstReadyAt == 0)
        metrics.firstReadyAt = lang::uptimeMillis();
    addSample(metrics.readyMin, metrics.readyMax, metrics.readyAvg, _loadTimeMs, metrics.ready);
}

void AdsMetrics::adFailed(const std::string& _network, int64_t _loadTimeMs, int32_t _code, const std::string& _message,
                          const std::string& _kind)
{
    SdkMetrics& metrics = record(_network, _kind);
    ++metrics.errors;
    addSample(metrics.failMin, metrics.failMax, metrics.failAvg, _loadTimeMs, metrics.errors);
    // The set keeps each code and message pair once: a second -3 with "no fill" raises errors but
    // adds no text.
    metrics.errorTypes.insert(std::to_string(_code) + "[" + _message + "]");
}

void AdsMetrics::adShown(const std::string& _network, const std::string& _kind)
{
    ++record(_network, _kind).impressions;
}

void AdsMetrics::report() const
{
    for (const auto& [network, kinds] : m_networks) {
        for (const auto& [kind, metrics] : kinds) {
            std::map<std::string, std::string> event;
            event["nw_config_received_ts"] = std::to_string(metrics.configReceivedAt);
            event["tot_ads_req"] = std::to_string(metrics.requests);
            event["tot_ads_errors"] = std::to_string(metrics.errors);
            event["tot_ads_ready"] = std::to_string(metrics.ready);
            event["tot_ads_impr"] = std::to_string(metrics.impressions);
            std::string types;
            for (const std::string& type : metrics.errorTypes)
                types += (types.empty() ? "" : ",") + type;
            event["ads_error_types"] = types;
            // Left out until a load has succeeded. Both times are uptime in milliseconds, so 5000
            // and 7300 give "2.3"; configReceivedAt is wall-clock seconds and must not be mixed
            // in.
            if (metrics.firstReadyAt > 0)
                event["sdk_init_to_first_ready_time"] = seconds(metrics.firstReadyAt - metrics.firstRequestAt);
            event["min_ads_req_to_ready_time"] = seconds(metrics.readyMin);
            event["max_ads_req_to_ready_time"] = seconds(metrics.readyMax);
            event["avg_ads_req_to_ready_time"] = seconds(metrics.readyAvg);
            event["min_ads_req_to_failed_time"] = seconds(metrics.failMin);
            event["max_ads_req_to_failed_time"] = seconds(metrics.failMax);
            event["avg_ads_req_to_failed_time"] = seconds(metrics.failAvg);
            event["ad_type"] = kind;
            // "house" and "direct" are their own category; other names become "network".
            event["ad_cat"] = network == "house" || network == "direct" ? network : "network";
            event["nw_name"] = network;
            lang::analytics::logEvent("ads_sdk_metrics", event);
        }
    }
}

} // namespace zcs::ads
