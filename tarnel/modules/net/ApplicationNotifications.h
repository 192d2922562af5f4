#pragma once
#include <cstdint>
#include <functional>

namespace net {

// The application's "will resign active" notification: the host posts it when the
// game leaves the foreground, and observers such as the HTTP queues drop idle
// connections.
class ApplicationNotifications {
public:
    using Observer = std::function<void()>;

    // Returns the handle that removes the observer.
    static uint64_t addWillResignActiveObserver(Observer _observer);
    // Once it returns, the observer is not running and never runs again.
    static void removeObserver(uint64_t _handle);
    static void postWillResignActive();
};

} // namespace net
