#pragma once
#include "crosslane/Hivelet/NetworkCredentials.h"
#include "crosslane/Hivelet/SessionService.h"
#include "crosslane/Service.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// Moves an identity of the older identity login into a backend session and
// hands the caller a new session service for it; errors are the session's
// numbers. Callbacks run on the main thread.
class IdentityToSessionMigration : public Service {
    KELVANE_SERVICE(IdentityToSessionMigration, Service)

public:
    using SessionCallback = std::function<void(std::shared_ptr<SessionService>)>;
    // The session and the player ids of the named public accounts.
    using SessionAndIdsCallback =
        std::function<void(std::shared_ptr<SessionService>, const std::map<std::string, std::string>&)>;
    using ErrorCallback = SessionService::ErrorCallback;

    virtual void RestoreMigratableIdentity(const SessionCallback& _onSuccess, const ErrorCallback& _onError) = 0;
    virtual void RestoreMigratableIdentity(const std::vector<std::string>& _names,
                                           const SessionAndIdsCallback& _onSuccess,
                                           const ErrorCallback& _onError) = 0;
    virtual void LoginMigratableIdentity(const NetworkCredentials& _credentials, const SessionCallback& _onSuccess,
                                         const ErrorCallback& _onError) = 0;
    virtual void LoginMigratableIdentity(const NetworkCredentials& _credentials,
                                         const std::vector<std::string>& _names,
                                         const SessionAndIdsCallback& _onSuccess, const ErrorCallback& _onError) = 0;
    virtual void IsExistingIdentityUser(const NetworkCredentials& _credentials,
                                        const std::function<void(bool)>& _onResult,
                                        const ErrorCallback& _onError) = 0;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
