#include "tarnel/modules/net/ApplicationNotifications.h"

#include <map>
#include <mutex>

namespace net {

namespace {

struct Observers {
    // Held while observers run, so removal waits for a running one.
    std::recursive_mutex mutex;
    std::map<uint64_t, ApplicationNotifications::Observer> byHandle;
    uint64_t nextHandle = 1;
};

Observers& observers()
{
    static Observers instance;
    return instance;
}

} // namespace

uint64_t ApplicationNotifications::addWillResignActiveObserver(Observer _observer)
{
    Observers& all = observers();
    std::lock_guard lock(all.mutex);
    all.byHandle.emplace(all.nextHandle, std::move(_observer));
    return all.nextHandle++;
}

void ApplicationNotifications::removeObserver(uint64_t _handle)
{
    Observers& all = observers();
    std::lock_guard lock(all.mutex);
    all.byHandle.erase(_handle);
}

void ApplicationNotifications::postWillResignActive()
{
    Observers& all = observers();
    std::lock_guard lock(all.mutex);
    for (auto it = all.byHandle.begin(); it != all.byHandle.end();) {
        // An observer may remove itself; step on before calling it.
        const Observer observer = it->second;
        ++it;
        observer();
    }
}

} // namespace net
