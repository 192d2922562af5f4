#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace Kelvane::Platform {

// Stands in for the social network SDK's app-events facility. Each event,
// purchase and activation is appended as one JSON line to a file
// (<caches>/app_events.jsonl by default), where a developer or a test reads what
// would have been sent:
//
//   {"name":"fb_mobile_spent_credits","parameters":{"fb_content_type":"gold"},"value":24.0}
//   {"name":"Level Completed","parameters":{}}
//   {"currency":"EUR","parameters":{},"purchase":4.99}
//   {"activation":"app"}
//
// An event logged without a value to sum has no "value".
class AppEvents {
public:
    // Two names of the facility that are not event names: the notification it
    // posts with the outcome of a flush, and the parameter that sends an event
    // under another application id.
    static constexpr const char* kLoggingResultNotification = "app_events_logging_result";
    static constexpr const char* kAppIdOverrideKey = "app_events_app_id";

    // The process's facility, over <caches>/app_events.jsonl.
    static AppEvents& Get();
    explicit AppEvents(std::string _path) : m_path(std::move(_path)) {}

    // An event with its parameters (name to text) and maybe a value to sum. A file
    // that cannot be written is logged with its path and the line is dropped, here
    // and below.
    void LogEvent(const std::string& _name, std::optional<double> _valueToSum,
                  const std::map<std::string, std::string>& _parameters);
    // A purchase of that amount in that currency, with its parameters.
    void LogPurchase(double _amount, const std::string& _currency, const std::map<std::string, std::string>& _parameters);
    // The application became active.
    void ActivateApp();
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
};

} // namespace Kelvane::Platform
