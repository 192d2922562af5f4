#pragma once
#include <map>
#include <memory>
#include <string>

namespace zcs {

class IdentitySessionBase;

// The analytics service: while one exists, every event logged through the
// platform's analytics channel is numbered into analytics sessions, stored in the
// analytics log file and uploaded under the identity. It follows the host's pause
// and resume hooks: in the background events are stored, not sent, and a return
// after 10 s or more starts a new session. Build and destroy it on the host's
// thread, one at a time.
class Analytics {
public:
    explicit Analytics(const std::shared_ptr<IdentitySessionBase>& _identity);
    virtual ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // The same as logging through the platform's analytics channel; any thread.
    void log(const std::string& _name, const std::map<std::string, std::string>& _parameters);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs
