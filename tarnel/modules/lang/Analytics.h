#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace lang::analytics {

struct Event {
    int64_t timeMillis = 0; // wall clock, milliseconds since 1970
    std::string name;
    std::map<std::string, std::string> parameters;
};

class Listener {
public:
    virtual void onEvent(const Event& _event) = 0;
    // Parameters a sink adds to every event lacking them; ignored by default.
    virtual void setDefaultEvent(const Event&) {}
    virtual ~Listener() = default;
};

// Hands the event to every listener; does nothing when nobody listens.
void logEvent(const std::string& _name, const std::map<std::string, std::string>& _parameters);

// Listeners are added and removed while no other thread sends events.
void addListener(Listener* _listener);
void removeListener(Listener* _listener);

} // namespace lang::analytics
