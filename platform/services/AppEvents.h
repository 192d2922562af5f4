#pragma once

#include <map>
#include <string>
#include <utility>

namespace Kelvane::Platform {

// Stands in for the social network SDK's app-events facility. Each event is
// appended as one JSON line to a file (<caches>/app_events.jsonl by default),
// where a developer or a test reads what would have been sent:
//
//   {"name":"fb_mobile_spent_credits","parameters":{"fb_content_type":"gold"},"value":24.0}
class AppEvents {
public:
    // The process's facility, over <caches>/app_events.jsonl.
    static AppEvents& Get();
    explicit AppEvents(std::string _path) : m_path(std::move(_path)) {}

    // An event with a value to sum and its parameters (name to text). A file
    // that cannot be written is logged with its path and the event is dropped.
    void LogEvent(const std::string& _name, double _valueToSum, const std::map<std::string, std::string>& _parameters);
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
};

} // namespace Kelvane::Platform
