#pragma once
#include "tarnel/modules/util/JSON.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace zcs {
class IdentitySessionBase;
namespace core {
class AsyncServiceBase;
}
} // namespace zcs

namespace zcs::ads {

// Finds out which of the publisher's other games are installed: fetches the tracked games from
// the ads backend (at most once per the time to live it gives, kept in the platform registry under
// "ads" -> "installTracker"), asks which of their schemes can be opened and hands their names,
// joined by commas, to a callback on the host thread, once per refresh. Before the player has
// logged in it retries after 2, 4, 8 ... seconds. The answer handlers run on the service's worker.
class InstallTracker {
public:
    // Games read from one record; a larger "gameCount" reads only this many.
    static constexpr int64_t kMaxGames = 100;

    using Callback = std::function<void(const std::string& _installedApps)>;

    InstallTracker(std::shared_ptr<IdentitySessionBase> _identity, core::AsyncServiceBase& _service);

    void refreshInstalledAppsList(Callback _callback);
    // Rebuilds the list from a tracked-games record; names read before a bad entry stay.
    void updateAppsList(const util::JSON& _record);
    // Posts the callback with the list to the host thread.
    void invokeRefreshCallback(const Callback& _callback);
    std::string getInstalledApps() const;

private:
    void fetch(const Callback& _callback);

    std::shared_ptr<IdentitySessionBase> m_identity;
    std::string m_installedApps;
    mutable std::recursive_mutex m_mutex;
    core::AsyncServiceBase& m_service;
    int32_t m_retryExponent = 0;
};

} // namespace zcs::ads
