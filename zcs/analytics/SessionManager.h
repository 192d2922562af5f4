#pragma once
#include <cstdint>
#include <memory>

namespace zcs {
class IdentitySessionBase;
}

namespace zcs::analytics {

class AnalyticsLogListener;
class EventDispatcher;
class EventQueue;

// Owns the analytics pipeline of one identity: the pending-event queue, the
// dispatcher that stores and uploads it, and the listener that fills it from the
// platform's analytics channel. Used on the host's thread only.
class SessionManager {
public:
    static constexpr uint64_t kNotifyThreshold = 30;
    static constexpr uint32_t kDispatchInterval = 60000; // ms
    static constexpr uint64_t kFileLimit = 5000000;      // gzip bytes of the log file

    explicit SessionManager(const std::shared_ptr<IdentitySessionBase>& _identity);
    virtual ~SessionManager();
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    // Registers the listener once; it stays registered until destruction, so events
    // logged while stopped are stored.
    void startListening();
    // Lets the dispatcher upload and logs the attribution event.
    void start();
    // The dispatcher only stores until the next start.
    void stop();

private:
    std::unique_ptr<EventQueue> m_queue;
    std::unique_ptr<EventDispatcher> m_dispatcher;
    std::unique_ptr<AnalyticsLogListener> m_listener;
    std::shared_ptr<IdentitySessionBase> m_identity;
    bool m_listenerRegistered = false;
    bool m_started = false;
};

} // namespace zcs::analytics
